// The replacement for the process's open-file dialog: every CUE sheet chosen in it reaches
// the caller as the track addresses of its tracks, so that choosing a sheet yields one
// playlist entry per track. Reaches the real dialog through its trampoline.
#pragma once

#include <windows.h>

#include <commdlg.h>

namespace cue {

extern const decltype(&::GetOpenFileNameA) trampoline_GetOpenFileNameA;

// The real dialog's result, except 0 when the expanded selection does not fit into
// nMaxFile characters (as if the user had cancelled; the buffer keeps the real selection).
BOOL WINAPI hooked_GetOpenFileNameA(LPOPENFILENAMEA dialog);

}  // namespace cue
