/*
 * Asks a window for its text length, then fetches the text into a buffer of that size.
 */
#include "platform/window_text.h"

#include <cwchar>
#include <vector>

namespace cue {

std::wstring wide_window_text(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // The length may be an overestimate, so the text ends at its terminator.
    return std::wstring(text.data(), wcsnlen(text.data(), text.size()));
}

}  // namespace cue
