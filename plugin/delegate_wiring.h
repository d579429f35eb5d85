// While the engine drives a delegate, it points the delegate's record at the plug-in's
// output module and at visualisation and DSP functions that see only the track's frames,
// with times relative to the track.
#pragma once

#include "platform/winamp_sdk.h"

namespace cue {

// On the player's main thread, without playback_lock: only the delegate's record changes.
void wire_delegate(In_Module* delegate);
void unwire_delegate(In_Module* delegate);

}  // namespace cue
