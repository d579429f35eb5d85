/*
 * Finds the player's windows by message or by search, keeping the main window's handle in the
 * input module's record and the library's in a variable here.
 */
#include "plugin/host_windows.h"

#include "platform/winamp_sdk.h"
#include "plugin/plugin_shell.h"

namespace cue {

namespace {
HWND handed_library_window = nullptr;
}

HWND main_window() {
    In_Module& record = input_module();
    if (!record.hMainWindow) record.hMainWindow = FindWindowA("Winamp v1.x", nullptr);
    return record.hMainWindow;
}

HWND playlist_window() {
    return reinterpret_cast<HWND>(
        SendMessageA(main_window(), WM_WA_IPC, IPC_GETWND_PE, IPC_GETWND));
}

HWND library_window() {
    if (handed_library_window) return handed_library_window;
    HWND library = FindWindowA(nullptr, "Winamp Library");
    return library ? GetWindow(library, GW_CHILD) : nullptr;
}

// Passing null brings back the search by title in library_window.
void set_library_window(HWND window) { handed_library_window = window; }

}  // namespace cue
