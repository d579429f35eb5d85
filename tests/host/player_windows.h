// The player's main window (class "Winamp v1.x") and its playlist window. Messages go to
// a handler, the player; without one the main window only tells where the playlist is.
#pragma once

#include <windows.h>

namespace host {

class window_handler {
public:
    virtual ~window_handler() = default;
    // Set handled to false to leave a message to the default procedure.
    virtual LRESULT on_main_message(UINT message, WPARAM wparam, LPARAM lparam,
                                    bool& handled) = 0;
    virtual LRESULT on_playlist_message(UINT message, WPARAM wparam, LPARAM lparam,
                                        bool& handled) = 0;
};

class player_windows {
public:
    explicit player_windows(window_handler* handler = nullptr);
    ~player_windows();
    player_windows(const player_windows&) = delete;
    player_windows& operator=(const player_windows&) = delete;

    HWND main() const { return main_; }
    HWND playlist() const { return playlist_; }

private:
    HWND main_ = nullptr;
    HWND playlist_ = nullptr;
};

}  // namespace host
