/*
 * Creates two overlapped windows and passes their messages on to one window_handler. The
 * constructor registers a class for each window, creates both, and stores the handler in each
 * window's user data, where the window procedures look it up on every message. The main window
 * also carries the playlist's handle as a property, so it can answer for the playlist with no
 * handler set. The destructor detaches the handler before it destroys the windows.
 */
#include "player_windows.h"

#include "platform/winamp_sdk.h"

namespace host {

namespace {

const char main_class[] = "Winamp v1.x";
const char playlist_class[] = "Winamp PE";

window_handler* handler_of(HWND window) {
    return reinterpret_cast<window_handler*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The playlist query is answered before the handler is looked at, so a handler never sees it.
LRESULT CALLBACK main_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_WA_IPC && lparam == IPC_GETWND && wparam == IPC_GETWND_PE) {
        return reinterpret_cast<LRESULT>(GetPropA(window, "playlist"));
    }
    if (window_handler* handler = handler_of(window)) {
        // Starts as true, so a handler touches the flag only to decline a message.
        bool handled = true;
        const LRESULT result = handler->on_main_message(message, wparam, lparam, handled);
        if (handled) return result;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK playlist_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (window_handler* handler = handler_of(window)) {
        bool handled = true;
        const LRESULT result = handler->on_playlist_message(message, wparam, lparam, handled);
        if (handled) return result;
    }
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

player_windows::player_windows(window_handler* handler) {
    register_class(main_class, main_proc);
    register_class(playlist_class, playlist_proc);
    main_ = CreateWindowA(main_class, "Winamp", WS_OVERLAPPEDWINDOW, 0, 0, 275, 116, nullptr,
                          nullptr, GetModuleHandleA(nullptr), nullptr);
    playlist_ = CreateWindowA(playlist_class, "Winamp Playlist Editor", WS_OVERLAPPEDWINDOW, 0,
                              116, 275, 232, nullptr, nullptr, GetModuleHandleA(nullptr),
                              nullptr);
    SetPropA(main_, "playlist", playlist_);
    // Messages sent during CreateWindowA found no handler yet and went to DefWindowProcA.
    SetWindowLongPtrA(main_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
    SetWindowLongPtrA(playlist_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
}

player_windows::~player_windows() {
    // Cleared first, because DestroyWindow sends messages to these procedures and they must not
    // reach the handler any more.
    SetWindowLongPtrA(main_, GWLP_USERDATA, 0);
    SetWindowLongPtrA(playlist_, GWLP_USERDATA, 0);
    RemovePropA(main_, "playlist");
    DestroyWindow(playlist_);
    DestroyWindow(main_);
}

}  // namespace host
