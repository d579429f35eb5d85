// The dialog procedures of the three pages of the preferences dialog.
#pragma once

#include <windows.h>

namespace cue {

// Title pattern, playlist and media library options, missing files, errors.
INT_PTR CALLBACK general_page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// The delegate module per file extension, chosen among the modules that declare it.
INT_PTR CALLBACK file_types_page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Sheets embedded in FLAC files.
INT_PTR CALLBACK flac_page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace cue
