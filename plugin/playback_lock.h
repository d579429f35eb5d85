// The lock that owns the playback state (the rule is in playback_state.h). It exists from
// the end of the input module's Init to its Quit. Nothing on a delegate's decoding thread
// takes it, and nothing is called out of the plug-in while it is held.
#pragma once

namespace cue {

void create_playback_lock();
void delete_playback_lock();

class playback_guard {
public:
    playback_guard();
    ~playback_guard();
    playback_guard(const playback_guard&) = delete;
    playback_guard& operator=(const playback_guard&) = delete;
};

}  // namespace cue
