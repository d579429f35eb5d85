// Look-ups of the player's windows that playback and the host integration talk to.
#pragma once

#include <windows.h>

namespace cue {

// The record's hMainWindow; while the player has not filled it, the window of class
// "Winamp v1.x", which is then kept in the record.
HWND main_window();
// Asked of the main window anew on every call.
HWND playlist_window();
// The window handed over by the media library, else the first child of the top-level
// window titled "Winamp Library"; null when there is none.
HWND library_window();
void set_library_window(HWND window);

}  // namespace cue
