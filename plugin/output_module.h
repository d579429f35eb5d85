// The plug-in's own output module. It is never offered to the player: the playback engine
// puts it between every delegate it drives and the player's output module. It passes
// every call on, and through the delegate's stream (delegate_stream.h) drops the frames
// before the track's first sample or a seek's frame, stops at the track's last sample
// unless the next track follows in the stream, and gives the delegate times in its file
// while the player's output counts from the track's start.
#pragma once

#include "platform/winamp_sdk.h"

namespace cue {

Out_Module& output_module();

}  // namespace cue
