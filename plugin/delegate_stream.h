// The stream of the delegate being driven, as the player's output receives it: one
// track_stream, shared by the engine on the player's main thread and by the output module
// and the visualisation and DSP wrappers on the delegate's decoding thread. Its lock is
// held only for the stream's own bookkeeping, never while the player's output, the DSP or
// the delegate is called.
#pragma once

#include "core/track.h"
#include "core/track_stream.h"

namespace cue {

// The stream under its lock, for as long as the guard lives.
class stream_guard {
public:
    stream_guard();
    ~stream_guard();
    stream_guard(const stream_guard&) = delete;
    stream_guard& operator=(const stream_guard&) = delete;
    track_stream& operator*() const;
    track_stream* operator->() const { return &**this; }
};

track_span span_of(const track& t);

// A write has reached the player's output: without the lock, it touches one atomic flag.
void stream_write_done();

// What the engine reads at a poll: the player's output is asked first, without the lock.
struct stream_reading {
    bool following = false;  // the delegate writes through the output module
    int position_ms = 0;
    bool ended = false;
};
stream_reading read_stream();

}  // namespace cue
