// The text of a window or control as it is, however long it is.
#pragma once

#include <windows.h>

#include <string>

namespace cue {

std::wstring wide_window_text(HWND window);

}  // namespace cue
