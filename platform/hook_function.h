// Inline hooks on functions of the process: the function's first five bytes become a jump
// to a replacement, and the whole instructions they held move into a trampoline that ends
// with a jump back, so that calling the trampoline performs the unchanged function. Every
// caller that enters the function at its start reaches the replacement; no import table is
// touched. The process's other threads are suspended while the bytes change, and a thread
// that stands inside the moved instructions goes on at the same instruction in the
// trampoline. Hooks stay until the process ends, and so does the replacement's library,
// which is pinned.
#pragma once

namespace cue {

// Hooks the export of a module that is already loaded (it is never loaded here).
// `trampoline` is an area from new_trampoline_area, or a relative jump to one. 1 when the
// hook is in place, 0 on any failure; a function or trampoline that cannot be used is
// left as it was. Refused as well, with nothing written: another thread that cannot be
// suspended, or that stands inside the trampoline's bytes or in the middle of a moved
// instruction (a thread stops at instruction boundaries, so the code is not what it
// seems).
int hook_function(const char* module, const char* export_name, void* replacement,
                  void* trampoline);

// The same for a function known by its address.
int hook_code(void* function, void* replacement, void* trampoline);

}  // namespace cue
