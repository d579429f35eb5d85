#include "plugin/delegate_stream.h"

#include <windows.h>

#include <atomic>

#include "plugin/plugin_shell.h"

namespace cue {

namespace {

// A spin lock: what it guards is a few dozen instructions that call nothing, taken on
// every Write of the decoding thread, where a system lock cost several times as much.
// A holder that was preempted is waited for by yielding, then sleeping.
std::atomic_flag lock = ATOMIC_FLAG_INIT;

track_stream& the_stream() {
    static track_stream stream;
    return stream;
}

}  // namespace

stream_guard::stream_guard() {
    for (int tries = 0; lock.test_and_set(std::memory_order_acquire); ++tries) {
        if (tries < 64) {
            YieldProcessor();
        } else if (tries < 128) {
            SwitchToThread();
        } else {
            Sleep(1);
        }
    }
}
stream_guard::~stream_guard() { lock.clear(std::memory_order_release); }
track_stream& stream_guard::operator*() const { return the_stream(); }

void stream_write_done() { the_stream().write_done(); }

track_span span_of(const track& t) {
    track_span span;
    span.start = t.start;
    span.end = t.end;
    span.ends_with_file = t.ends_with_file;
    return span;
}

stream_reading read_stream() {
    Out_Module* output = input_module().outMod;
    const int output_ms = output ? output->GetOutputTime() : 0;
    const bool playing = output && output->IsPlaying() != 0;
    stream_guard stream;
    stream_reading reading;
    reading.following = stream->following();
    reading.position_ms = stream->position_ms(output_ms);
    reading.ended = stream->ended(output_ms, playing);
    // The output's clock, in whole ms, may lag the last frame it has played.
    if (reading.ended && stream->length_ms() >= 0) reading.position_ms = stream->length_ms();
    return reading;
}

}  // namespace cue
