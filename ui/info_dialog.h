// The input module's information box for a playlist entry (info_box, declared with the
// plug-in's other needs of the user interface): the sheet, its audio file, the chosen
// track's title, performer, position, length and number, and every track of the sheet. A
// CUE sheet's title and performer can be edited and saved into the sheet; a FLAC file's
// embedded sheet is shown read-only.
#pragma once

#include "plugin/user_interface.h"

namespace cue {

INT_PTR CALLBACK info_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace cue
