// Once the process can reach our code without asking for it (a patched function, a window
// procedure), the library that holds the code must stay for as long as the process runs:
// a FreeLibrary by the player would otherwise leave those paths leading into nothing.
#pragma once

namespace cue {

// Pins the library that holds `code`: no FreeLibrary unloads it any more. Nothing happens
// when no library holds it; pinning again is harmless. Takes the loader lock.
void pin_library_holding(const void* code);

}  // namespace cue
