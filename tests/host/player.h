// Stands in for the player. It loads every Plugins\in_*.dll of a player folder as the
// player does, fills each record's host fields (main window, instance, output module,
// visualisation and DSP functions) and calls Init; at the end it calls Quit. It keeps a
// playlist, answers the messages plug-ins send its main and playlist windows, plays
// entries through the input plug-in that claims them, polls GetOutputTime on a timer
// while playing, and on an input's end-of-file message moves on to the next entry.
#pragma once

#include <windows.h>

#include <functional>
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

// What the player saw while it played, in order.
struct player_event {
    enum kind_type { play, stop, end_of_file, chained, poll } kind;
    int index = -1;          // the playlist entry concerned
    std::string name;        // its name (play)
    std::string title;       // the title the input gives the playing entry (play)
    int value = 0;           // Play's result; the position a poll read; 666's lParam
    long long played_frames = 0;  // frames the output had played at a poll
};

struct player_options {
    bool nop_output = false;  // the output's description begins with "N.O.P."
    int tick_ms = 20;         // audio played per timer tick
    int timer_ms = 5;         // real time between ticks
};

class player : private window_handler {
public:
    explicit player(const player_folder& folder, player_options options = {});
    // Quit for every plug-in, then the libraries are released so the folder can go.
    ~player() override;
    player(const player&) = delete;
    player& operator=(const player&) = delete;

    In_Module& quorvel() const;  // the record of in_quorvel.dll
    const input_plugin* input(const std::string& file_name) const;
    const std::vector<input_plugin>& inputs() const { return inputs_; }
    HWND main_window() const { return windows_.main(); }
    HWND playlist_window() const { return windows_.playlist(); }
    Out_Module& output() const { return *output_; }

    std::vector<std::string>& playlist() { return entries_; }
    int current() const { return current_; }
    // As another program adds a file: WM_COPYDATA with IPC_PLAYFILE to the main window.
    void add_file(const std::string& name);

    // Plays an entry through the input that claims it, after stopping what plays;
    // returns Play's result.
    int play(int index);
    // Stops what plays, as the stop button does.
    void stop();
    bool playing() const { return playing_ != nullptr; }
    In_Module* playing_input() const { return playing_; }
    // One timer tick: the output plays tick_ms, then GetOutputTime is polled.
    void tick();
    // Dispatches messages (and timer ticks while playing) until done() or the timeout.
    bool run_until(const std::function<bool()>& done, DWORD timeout_ms = 10000);
    const std::vector<player_event>& events() const { return events_; }
    void clear_events() { events_.clear(); }

private:
    LRESULT on_main_message(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;
    LRESULT on_playlist_message(UINT message, WPARAM wparam, LPARAM lparam,
                                bool& handled) override;
    In_Module* input_for(const std::string& name) const;
    void insert(int index, const std::string& name);

    player_options options_;
    player_windows windows_;
    Out_Module* output_;
    std::vector<input_plugin> inputs_;
    std::vector<std::string> entries_;
    int current_ = 0;
    In_Module* playing_ = nullptr;
    int playing_index_ = -1;
    std::vector<player_event> events_;
};

}  // namespace host
