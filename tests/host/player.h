// Stands in for the player. It loads every Plugins\in_*.dll of a player folder as the
// player does, fills each record's host fields (main window, instance, output module,
// visualisation and DSP functions) and calls Init; at the end it calls Quit. On request it
// then initialises the general purpose plug-ins of every Plugins\gen_*.dll, as the player
// does, and on further request first those that its input plug-in libraries present too,
// as a player that looked for them there would. It keeps a playlist,
// answers the messages plug-ins send its main and playlist windows (files added, inserted
// and dropped, and extended file information, which it asks of the input plug-in that
// owns the file), plays entries through the input plug-in that claims them, polls
// GetOutputTime on a timer while playing, and on an input's end-of-file message moves on
// to the next entry.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/winamp_sdk.h"
#include "player_folder.h"
#include "player_windows.h"

namespace host {

struct input_plugin {
    std::string file_name;  // as found in Plugins, e.g. in_quorvel.dll
    HMODULE library = nullptr;
    In_Module* record = nullptr;
};

struct general_purpose_plugin {
    std::string file_name;
    HMODULE library = nullptr;
    winampGeneralPurposePlugin* record = nullptr;
    int init_result = -1;
};

// How an entry reached the playlist, in order.
struct playlist_addition {
    enum via_type { play_file, insert_file_name, drop } via;
    int index = -1;  // as asked: -1 for an appended entry
    std::string name;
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
    bool shuffle = false;     // answered to IPC_GET_SHUFFLE; the stand-in still goes in order
    // Initialise the general purpose plug-ins of gen_*.dll after the input plug-ins. Their
    // libraries then stay loaded until the process ends: hooks and subclassed windows lead
    // into them.
    bool general_purpose_plugins = false;
    // With general_purpose_plugins: start the general purpose records of the input
    // plug-in libraries first (the real player never looks for them there).
    bool input_general_purpose_records = false;
};

class player : private window_handler {
public:
    explicit player(const player_folder& folder, player_options options = {});
    // Quit for every plug-in, then the libraries are released so the folder can go
    // (but those of general purpose plug-ins).
    ~player() override;
    player(const player&) = delete;
    player& operator=(const player&) = delete;

    In_Module& quorvel() const;  // the record of in_quorvel.dll
    // The record of the input plug-in that plays the named file, null when none does.
    In_Module* input_for(const std::string& name) const;
    const input_plugin* input(const std::string& file_name) const;
    const std::vector<input_plugin>& inputs() const { return inputs_; }
    const std::vector<general_purpose_plugin>& general_purpose_plugins() const {
        return general_purpose_;
    }
    HWND main_window() const { return windows_.main(); }
    HWND playlist_window() const { return windows_.playlist(); }
    Out_Module& output() const { return *output_; }

    std::vector<std::string>& playlist() { return entries_; }
    const std::vector<playlist_addition>& additions() const { return additions_; }
    void clear_additions() { additions_.clear(); }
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
    void load_input_plugins(const player_folder& folder);
    void load_general_purpose_plugins(const player_folder& folder);
    const input_plugin* plugin_for(const std::string& name) const;
    LRESULT extended_file_info(const extendedFileInfoStruct& request) const;
    LRESULT extended_file_info(const extendedFileInfoStructW& request) const;
    void insert(int index, const std::string& name, playlist_addition::via_type via);
    int index_at(POINT point) const;
    void drop_files(HDROP drop);

    player_options options_;
    player_windows windows_;
    Out_Module* output_;
    std::vector<input_plugin> inputs_;
    std::vector<general_purpose_plugin> general_purpose_;
    std::vector<std::string> entries_;
    std::vector<playlist_addition> additions_;
    int current_ = 0;
    In_Module* playing_ = nullptr;
    int playing_index_ = -1;
    std::vector<player_event> events_;
};

}  // namespace host
