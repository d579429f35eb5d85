// The lock that owns the playback state (the rule is in playback_state.h). It needs no
// setting up, so a call that comes before Init or after Quit finds it usable too. It is
// not re-entrant: nothing is called out of the plug-in while it is held, and no code that
// holds it takes it again. Nothing on a delegate's decoding thread takes it.
#pragma once

namespace cue {

class playback_guard {
public:
    playback_guard();
    ~playback_guard();
    playback_guard(const playback_guard&) = delete;
    playback_guard& operator=(const playback_guard&) = delete;
};

}  // namespace cue
