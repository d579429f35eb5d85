#include "plugin/delegate_stream.h"

#include <windows.h>

#include "plugin/plugin_shell.h"

namespace cue {

namespace {

SRWLOCK lock = SRWLOCK_INIT;

track_stream& the_stream() {
    static track_stream stream;
    return stream;
}

}  // namespace

stream_guard::stream_guard() { AcquireSRWLockExclusive(&lock); }
stream_guard::~stream_guard() { ReleaseSRWLockExclusive(&lock); }
track_stream& stream_guard::operator*() const { return the_stream(); }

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
