// While the engine drives a delegate, it points the delegate's record at the output it
// should write to and at visualisation functions that see times relative to the track.
#pragma once

namespace cue {

// Both with playback_lock held, on the active delegate.
void wire_delegate();
void unwire_delegate();

}  // namespace cue
