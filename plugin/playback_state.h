// What the playback engine knows of the track being played.
//
// The rule: playback_lock owns every field but the atomics.
// - Writers: the player's main thread, in the playback entry points (Play, Stop,
//   GetOutputTime ...) and in Init and Quit, always with the lock held; and end_pending,
//   which a GetOutputTime on any thread (a visualisation thread polls too) clears, with
//   the lock held, only for the start it read.
// - Readers: the same entry points, and GetFileInfo of the playing entry on any thread
//   (playing_track), also with the lock held: each copies what it needs and lets go.
// - The decoding thread takes no lock of these: the visualisation wrappers read
//   track_start, atomic; the output module and the wrappers keep to the delegate's stream
//   (delegate_stream.h), which has a lock of its own.
// - The lock is never held while the delegate, the player or the file system is called:
//   copy what the call needs under the lock, release it, call, then store what came of
//   the call under the lock again. Since only the main thread writes, nothing changes
//   between the copy and the store.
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
    unsigned starts = 0;       // tracks started, so that a poll knows whose end it read
    // The delegate had not opened its output when its Play returned: its seek to the
    // track's start waits for the first poll.
    bool start_seek_pending = false;
    int saved_index = 0;       // the playlist index the last Stop read
    unsigned long player_thread = 0;  // the thread the player calls Play on
    bool fallback_traced = false;     // the delegate was said to bypass the output module
    std::string current_address;
    track current_track;
    // current_track's start in ms, for the visualisation wrappers on the decoding thread.
    std::atomic<int> track_start{0};
};

// The non-atomic fields with playback_lock held only.
playback_state& playback();

// A copy of the current track, taken under the lock: for any thread.
track playing_track();

}  // namespace cue
