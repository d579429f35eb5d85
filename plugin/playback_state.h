// What the playback engine knows of the track being played. Guarded by playback_lock,
// except where noted.
#pragma once

#include <atomic>
#include <string>

#include "core/track.h"
#include "platform/winamp_sdk.h"

namespace cue {

struct playback_state {
    In_Module* active_delegate = nullptr;
    bool playing = false;      // a track started by Play is in progress
    bool running = false;      // the delegate still decodes since the last started track
    bool end_pending = false;  // the current track's end has not been reported yet
    int saved_index = 0;       // the playlist index the last Stop read
    std::string current_address;
    track current_track;
    // current_track's start in ms, for the visualisation wrappers on the decoding thread.
    std::atomic<int> track_start{0};
};

playback_state& playback();

}  // namespace cue
