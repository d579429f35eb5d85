/*
 * Forwards a delegate's output calls to the player's output module, while the delegate's stream
 * decides what changes on the way: it learns the format in open, picks the part of each block to
 * keep in write, and converts times in flush and the two time queries. The stream is locked only
 * around its own calls; the host's module is called with that lock released.
 */
#include "plugin/output_module.h"

#include "platform/guarded.h"
#include "plugin/delegate_stream.h"
#include "plugin/plugin_shell.h"

namespace cue {

namespace {

// Looked up at each call, so a change of the player's output module takes effect at once.
Out_Module& host_output() { return *input_module().outMod; }

void WA_CDECL do_nothing() {}

int WA_CDECL open(int sample_rate, int channels, int bits_per_sample, int buffer_len_ms,
                  int prebuffer_ms) {
    const int latency =
        host_output().Open(sample_rate, channels, bits_per_sample, buffer_len_ms, prebuffer_ms);
    // A negative latency means the output did not open, so the stream is told nothing.
    if (latency >= 0) {
        pcm_format format;
        // A negative value would wrap to a huge unsigned one, so it becomes 0.
        format.rate = sample_rate > 0 ? static_cast<std::uint32_t>(sample_rate) : 0;
        format.channels = channels > 0 ? static_cast<std::uint32_t>(channels) : 0;
        format.bits = bits_per_sample > 0 ? static_cast<std::uint32_t>(bits_per_sample) : 0;
        stream_guard stream;
        stream->open(format);
    }
    return latency;
}

void WA_CDECL close() { host_output().Close(); }

int WA_CDECL write(char* buffer, int length) {
    kept_part part;
    {
        stream_guard stream;
        part = stream->write(length);
    }
    // A block with nothing to keep counts as written (0), so the delegate carries on. Otherwise,
    // with skip 1024 and keep 3072, the host gets 3072 bytes from buffer + 1024.
    if (part.keep <= 0) return 0;
    const int result = host_output().Write(buffer + part.skip, static_cast<int>(part.keep));
    stream_write_done();
    return result;
}

int WA_CDECL can_write() {
    // The host's room is only the starting figure; the stream has the last word on what the
    // delegate is told.
    const int room = host_output().CanWrite();
    stream_guard stream;
    return stream->can_write(room);
}

int WA_CDECL is_playing() { return host_output().IsPlaying(); }

int WA_CDECL pause(int pause) { return host_output().Pause(pause); }

void WA_CDECL set_volume(int volume) { host_output().SetVolume(volume); }

void WA_CDECL set_pan(int pan) { host_output().SetPan(pan); }

void WA_CDECL flush(int t) {
    output_flush flushing;
    {
        stream_guard stream;
        flushing = stream->flush(t);
    }
    // The host gets the stream's time, not the delegate's t, and no flush at all when none is
    // needed.
    if (flushing.needed) host_output().Flush(flushing.ms);
}

int WA_CDECL get_output_time() {
    const int output_ms = host_output().GetOutputTime();
    stream_guard stream;
    return stream->delegate_output_ms(output_ms);
}

int WA_CDECL get_written_time() {
    const int written_ms = host_output().GetWrittenTime();
    stream_guard stream;
    // While the stream is not following, the host's own figure passes through unchanged.
    return stream->following() ? stream->delegate_written_ms() : written_ms;
}

// Every entry runs guarded. The answers to a failure: Open fails (-1), Write wrote
// nothing (1), nothing can be written, nothing plays, no pause was on, no time has passed.
Out_Module record = {OUT_MODULE_VERSION,
                     const_cast<char*>("Quorvel output"),
                     0x8A917,
                     nullptr,
                     nullptr,
                     guarded<&configure>,
                     guarded<&show_about>,
                     guarded<&do_nothing>,
                     guarded<&do_nothing>,
                     guarded<&open, -1>,
                     guarded<&close>,
                     guarded<&write, 1>,
                     guarded<&can_write, 0>,
                     guarded<&is_playing, 0>,
                     guarded<&pause, 0>,
                     guarded<&set_volume>,
                     guarded<&set_pan>,
                     guarded<&flush>,
                     guarded<&get_output_time, 0>,
                     guarded<&get_written_time, 0>};

}  // namespace

Out_Module& output_module() { return record; }

}  // namespace cue
