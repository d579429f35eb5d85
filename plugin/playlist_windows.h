// The player's main and playlist windows, subclassed so that a sheet, or a FLAC file with
// an embedded sheet, added to the playlist by name arrives as one entry per track, and so
// that the media library's requests that pass the main window are observed.
#pragma once

#include <windows.h>

#include <string>

namespace cue {

// Adds the tracks of name at position (-1 appends; any other index is advanced past each
// entry) when name is a sheet, or a FLAC file with an embedded sheet while
// unpack_flac_files is on. True: the caller must not add name itself. False as well when
// a track address would be too long to insert at position: name then stays one entry.
bool expand_if_sheet(const std::string& name, int& position);

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK playlist_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// wide: through SetWindowLongW, as a Unicode window needs.
void subclass_main_window(HWND main, bool wide);
// The playlist window the main window names, in the form that suits the main window.
void subclass_playlist_window(HWND main);

}  // namespace cue
