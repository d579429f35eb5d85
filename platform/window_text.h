// The text of a window or control, in the ANSI code page or as it is, however long it is.
#pragma once

#include <windows.h>

#include <string>

namespace cue {

std::string window_text(HWND window);
std::wstring wide_window_text(HWND window);

}  // namespace cue
