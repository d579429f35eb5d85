// The state of the open preferences dialog: the page on show and an edited copy of the
// eight options, which the pages read when they are created and write back when they are
// destroyed, so that edits survive a change of tab. At most one dialog is open at a time.
#pragma once

#include <windows.h>

#include <string>

namespace cue {

struct dialog_data {
    HWND page = nullptr;
    int current_tab = 0;
    HWND tab_control = nullptr;
    RECT display_area = {};  // client coordinates of the dialog
    std::string title;
    bool media_library = false;
    bool play_list_features = false;
    bool unpack_cues_in_media_library = false;
    bool remove_audio_from_media_library = false;
    bool resolve_dead_files = false;
    bool unpack_flac_files = false;
    bool ignore_errors = false;
};

// The dialog's state, reached from one of its pages through the dialog's user data.
dialog_data& dialog_data_of_page(HWND page);

}  // namespace cue
