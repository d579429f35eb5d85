// The input module's information box for a playlist entry: the sheet, its audio file, the
// chosen track's title, performer, position, length and number, and every track of the
// sheet. A CUE sheet's title and performer can be edited and saved into the sheet; a
// FLAC file's embedded sheet is shown read-only.
#pragma once

#include "host/winamp_sdk.h"

namespace cue {

// file: a track or whole-sheet address. Runs the dialog modally over `parent`; always 0.
int WA_CDECL info_box(const char* file, HWND parent);

INT_PTR CALLBACK info_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace cue
