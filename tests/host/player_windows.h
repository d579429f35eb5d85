// The player's main window (class "Winamp v1.x") and its playlist window, answering the
// messages of the player's published interface that plug-ins send them.
#pragma once

#include <windows.h>

namespace host {

class player_windows {
public:
    player_windows();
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
