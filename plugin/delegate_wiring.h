// While the engine drives a delegate, it points the delegate's record at the output it
// should write to and at visualisation functions that see times relative to the track.
#pragma once

#include "platform/winamp_sdk.h"

namespace cue {

// On the player's main thread, without playback_lock: only the delegate's record changes.
void wire_delegate(In_Module* delegate);
void unwire_delegate(In_Module* delegate);

}  // namespace cue
