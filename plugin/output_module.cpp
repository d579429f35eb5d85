#include "plugin/output_module.h"

#include "platform/guarded.h"
#include "plugin/plugin_shell.h"

namespace cue {

std::atomic<bool> write_gate{true};

namespace {

// The first flush after Open, in ms; -1 while none came.
std::atomic<int> time_offset{-1};

Out_Module& host_output() { return *input_module().outMod; }

void WA_CDECL do_nothing() {}

int WA_CDECL open(int sample_rate, int channels, int bits_per_sample, int buffer_len_ms,
                  int prebuffer_ms) {
    const int latency =
        host_output().Open(sample_rate, channels, bits_per_sample, buffer_len_ms, prebuffer_ms);
    time_offset = -1;
    return latency;
}

void WA_CDECL close() {
    host_output().Close();
    time_offset = -1;
}

int WA_CDECL write(char* buffer, int length) { return host_output().Write(buffer, length); }

int WA_CDECL can_write() { return write_gate ? host_output().CanWrite() : 0; }

int WA_CDECL is_playing() { return host_output().IsPlaying(); }

int WA_CDECL pause(int pause) { return host_output().Pause(pause); }

void WA_CDECL set_volume(int volume) { host_output().SetVolume(volume); }

void WA_CDECL set_pan(int pan) { host_output().SetPan(pan); }

void WA_CDECL flush(int t) {
    int unset = -1;
    if (!time_offset.compare_exchange_strong(unset, t)) host_output().Flush(t - time_offset);
}

int with_offset(int host_time) {
    const int offset = time_offset;
    return offset == -1 ? host_time : host_time + offset;
}

int WA_CDECL get_output_time() { return with_offset(host_output().GetOutputTime()); }

int WA_CDECL get_written_time() { return with_offset(host_output().GetWrittenTime()); }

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
