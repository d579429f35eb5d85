// The state of the open preferences dialog: the page on show and an edited copy of the
// options, which the pages read when they are created and write back when they are
// destroyed, so that edits survive a change of tab. At most one dialog is open at a time,
// on the player's main thread.
#pragma once

#include <windows.h>

#include "core/options.h"

namespace cue {

struct dialog_data {
    HWND page = nullptr;
    int current_tab = 0;
    HWND tab_control = nullptr;
    RECT display_area = {};  // client coordinates of the dialog
    options edited;  // the title as typed: cut to its limit only by OK
};

// The dialog's state, reached from one of its pages through the dialog's user data.
dialog_data& dialog_data_of_page(HWND page);

}  // namespace cue
