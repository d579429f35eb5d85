// Stands in for the player: it loads every Plugins\in_*.dll of a player folder as the
// player does, fills each record's host fields (main window, instance, output module,
// visualisation and DSP functions) and calls Init; at the end it calls Quit.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "host/winamp_sdk.h"
#include "player_folder.h"
#include "player_windows.h"

namespace host {

struct input_plugin {
    std::string file_name;  // as found in Plugins, e.g. in_quorvel.dll
    HMODULE library = nullptr;
    In_Module* record = nullptr;
};

class player {
public:
    explicit player(const player_folder& folder);
    // Quit for every plug-in, then the libraries are released so the folder can go.
    ~player();
    player(const player&) = delete;
    player& operator=(const player&) = delete;

    In_Module& quorvel() const;  // the record of in_quorvel.dll
    const input_plugin* input(const std::string& file_name) const;
    const std::vector<input_plugin>& inputs() const { return inputs_; }
    HWND main_window() const { return windows_.main(); }
    HWND playlist_window() const { return windows_.playlist(); }
    Out_Module& output() const { return *output_; }

private:
    player_windows windows_;
    Out_Module* output_;
    std::vector<input_plugin> inputs_;
};

}  // namespace host
