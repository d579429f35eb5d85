/*
 * Turns the names from the ANSI code page into one UTF-16 list, places it behind a DROPFILES
 * header and hands the block to the window.
 */
#include "dropped_files.h"

#include <shlobj.h>

#include <cstring>

namespace host {

void drop_files(HWND window, const std::vector<std::string>& names, POINT point,
                bool in_client) {
    std::wstring list;
    for (const std::string& name : names) {
        const int length =
            MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(),
                            length);
        list += wide;
        list += L'\0';
    }
    // The list's own end: for "a" and "b" it holds a, NUL, b, NUL, NUL, so 5 units or 10 bytes.
    list += L'\0';
    const std::size_t bytes = list.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
    auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
    block->pFiles = sizeof(DROPFILES);
    block->pt = point;
    block->fNC = in_client ? FALSE : TRUE;
    block->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(block) + sizeof(DROPFILES), list.data(), bytes);
    GlobalUnlock(memory);
    // Sent rather than posted, so the window's handler has run by the time this returns.
    SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

}  // namespace host
