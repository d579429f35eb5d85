#include "player_windows.h"

#include "host/winamp_sdk.h"

namespace host {

namespace {

const char main_class[] = "Winamp v1.x";
const char playlist_class[] = "Winamp PE";

LRESULT CALLBACK main_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_WA_IPC && lparam == IPC_GETWND && wparam == IPC_GETWND_PE) {
        return reinterpret_cast<LRESULT>(GetPropA(window, "playlist"));
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK playlist_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

void register_class(const char* name, WNDPROC procedure) {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = name;
    RegisterClassA(&window_class);
}

}  // namespace

player_windows::player_windows() {
    register_class(main_class, main_proc);
    register_class(playlist_class, playlist_proc);
    main_ = CreateWindowA(main_class, "Winamp", WS_OVERLAPPEDWINDOW, 0, 0, 275, 116, nullptr,
                          nullptr, GetModuleHandleA(nullptr), nullptr);
    playlist_ = CreateWindowA(playlist_class, "Winamp Playlist Editor", WS_OVERLAPPEDWINDOW, 0,
                              116, 275, 232, nullptr, nullptr, GetModuleHandleA(nullptr),
                              nullptr);
    SetPropA(main_, "playlist", playlist_);
}

player_windows::~player_windows() {
    RemovePropA(main_, "playlist");
    DestroyWindow(playlist_);
    DestroyWindow(main_);
}

}  // namespace host
