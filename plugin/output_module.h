// The plug-in's own output module. It is never offered to the player: the playback engine
// puts it between a delegate and the player's output module when that one is an "N.O.P."
// output. It passes every call through, holds writing off while the engine starts a
// delegate, and absorbs the first seek after each Open as the offset of the times it
// reports, so the player's clock runs from the track's start.
#pragma once

#include <atomic>

#include "platform/winamp_sdk.h"

namespace cue {

Out_Module& output_module();

// Read by CanWrite: while false, nothing may be written.
extern std::atomic<bool> write_gate;

}  // namespace cue
