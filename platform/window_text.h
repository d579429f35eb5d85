// The text of a window or control, in the ANSI code page, however long it is.
#pragma once

#include <windows.h>

#include <string>

namespace cue {

std::string window_text(HWND window);

}  // namespace cue
