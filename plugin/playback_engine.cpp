#include "plugin/playback_engine.h"

#include <windows.h>

#include "core/track_address.h"
#include "platform/delegate_modules.h"
#include "platform/text_conversion.h"
#include "plugin/delegate_wiring.h"
#include "plugin/host_windows.h"
#include "plugin/options.h"
#include "plugin/output_module.h"
#include "plugin/playback_lock.h"
#include "plugin/playback_state.h"
#include "plugin/playlist_entries.h"
#include "plugin/plugin_shell.h"
#include "plugin/sheet_cache.h"

namespace cue {

playback_state& playback() {
    static playback_state state;
    return state;
}

namespace {

void report(const std::string& text) {
    if (!ignore_errors) {
        MessageBoxA(input_module().hMainWindow, text.c_str(), plugin_caption, MB_OK);
    }
}

// With the lock held: the delegate is stopped and handed back as the player left it.
void stop_delegate() {
    playback_state& state = playback();
    state.playing = false;
    state.running = false;
    state.active_delegate->Stop();
    unwire_delegate();
    state.active_delegate = nullptr;
    // At the end of its file the delegate posts an end of its own, next to the one the
    // position poll posted for the same track; the player would take the second for the
    // end of the entry it plays next. Stop joined the decoding thread, so whatever ends
    // wait in the queue now belong to the entry being stopped.
    MSG stale;
    const HWND main = input_module().hMainWindow;
    while (main && PeekMessageA(&stale, main, WM_WA_MPEG_EOF, WM_WA_MPEG_EOF, PM_REMOVE)) {
    }
}

void set_current_track(const track& t) {
    playback_state& state = playback();
    state.current_track = t;
    state.track_start = start_ms(t);
}

// The next track follows while the delegate is still decoding the previous one: only
// the positions change.
int chain(const std::string& name) {
    playback_state& state = playback();
    PostMessageA(playlist_window(), WM_WA_IPC, IPC_PE_CHAINED_NEXT,
                 0x40000000 | (state.saved_index & 0xFFFF));
    playback_guard hold;
    state.playing = true;
    state.running = true;
    state.end_pending = true;
    state.current_address = name;
    return 0;
}

// Starts the module on the audio file at the current track's start. While the output
// gate is closed, nothing the delegate decodes before its seek lands is written.
int start_delegate(const cue::module& module, const std::string& audio_path,
                   const std::string& name) {
    playback_state& state = playback();
    playback_guard hold;
    state.active_delegate = module.record;
    wire_delegate();
    write_gate = false;
    const int result = module.play(audio_path);
    if (result != 0) {
        unwire_delegate();
        state.active_delegate = nullptr;
        return result;
    }
    state.active_delegate->SetOutputTime(start_ms(state.current_track));
    write_gate = true;
    state.playing = true;
    state.running = true;
    state.end_pending = true;
    state.current_address = name;
    return 0;
}

int play_whole_sheet(const std::string& sheet_path) {
    playback_state& state = playback();
    {
        // The host stops before it plays; should a chained delegate still run, it must
        // not be left decoding on its own.
        playback_guard hold;
        if (state.active_delegate && state.running) stop_delegate();
    }
    int position = -1;
    expand_sheet(sheet_path, position);
    const HWND main = main_window();
    const HWND playlist = playlist_window();
    if (playlist) {
        const LRESULT index = SendMessageA(playlist, WM_WA_IPC, IPC_PE_GETCURINDEX, 0);
        PostMessageA(main, WM_WA_MPEG_EOF, 0, 0);
        PostMessageA(main, WM_WA_IPC, static_cast<WPARAM>(index), IPC_SETPLAYLISTPOS);
        PostMessageA(playlist, WM_WA_IPC, IPC_PE_DELETEINDEX, index);
    } else {
        SendMessageA(main, WM_WA_MPEG_EOF, 0, 0);
    }
    playback_guard hold;
    state.playing = false;
    state.running = false;
    return 1;
}

// A track of any sheet, a FLAC file's own included: the tracks of one audio file may
// follow one another without a restart.
int play_cue_track(const std::string& name, const split_address& address) {
    playback_state& state = playback();
    track found = state.current_track;
    if (!find_track(address.sheet_path, found)) {
        report("parse error: '" + address.sheet_path + "' track: '" +
               std::to_string(address.number) + "'");
        return -1;
    }
    {
        playback_guard hold;
        set_current_track(found);
    }
    if (state.running) return chain(name);

    const std::string audio_path = found.directory + found.file_name;
    const std::size_t dot = audio_path.rfind('.');
    if (dot == std::string::npos) {
        report("audio file has no file extension: '" + audio_path + "'");
        return -1;
    }
    const std::string extension = audio_path.substr(dot + 1);
    const cue::module* module = modules::instance().find(upper_case(extension));
    if (!module) {
        report("couldn't find a suitable plugin for loading files with the file extension: '" +
               extension + "'");
        return -1;
    }
    if (!ignore_errors && GetFileAttributesA(audio_path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        report("file doesn't exist: '" + audio_path + "'");
    }
    const int result = start_delegate(*module, audio_path, name);
    if (result != 0) {
        report("plugin reported error #'" + std::to_string(result) +
               "' when trying to play file '" + audio_path + "'");
    }
    return result;
}

// Whether the playlist's next entry is the next track of the same audio file, so that
// the running delegate may simply go on into it.
bool next_entry_follows_on(const char* next) {
    const playback_state& state = playback();
    if (!state.current_track.seamless_next || !next || state.end_pending) return false;
    const std::string next_name = next;
    const std::size_t comma = next_name.rfind(',');
    if (comma == std::string::npos) return false;
    const std::string prefix = next_name.substr(0, comma + 1);
    if (upper_case(prefix) != upper_case(state.current_address.substr(0, prefix.size()))) {
        return false;
    }
    const split_address address = split_track_address(next_name);
    if (address.number != state.current_track.number + 1) return false;
    // A sheet with one audio file per track also numbers its tracks in a row, but its
    // next track needs the delegate started on another file.
    track following;
    following.number = address.number;
    return find_track(address.sheet_path, following) &&
           upper_case(following.directory + following.file_name) ==
               upper_case(state.current_track.directory + state.current_track.file_name);
}

bool acting() {
    const playback_state& state = playback();
    return state.active_delegate && state.playing;
}

}  // namespace

int WA_CDECL play(const char* file) {
    const std::string name = file ? file : "";
    const split_address address = split_track_address(name);
    playback().current_track.number = address.number;
    if (address.number == whole_sheet) return play_whole_sheet(address.sheet_path);
    return play_cue_track(name, address);
}

void WA_CDECL stop() {
    playback_state& state = playback();
    playback_guard hold;
    if (!state.active_delegate || !state.running) return;
    wire_delegate();
    const LRESULT index = SendMessageA(playlist_window(), WM_WA_IPC, IPC_PE_GETCURINDEX, 0);
    state.saved_index = static_cast<int>(index);
    const char* next = reinterpret_cast<const char*>(
        SendMessageA(main_window(), WM_WA_IPC, static_cast<WPARAM>(index), IPC_GETPLAYLISTFILE));
    if (next_entry_follows_on(next)) {
        state.playing = false;
        return;
    }
    stop_delegate();
}

void WA_CDECL pause() {
    playback_guard hold;
    if (!acting()) return;
    wire_delegate();
    playback().active_delegate->Pause();
}

void WA_CDECL unpause() {
    playback_guard hold;
    if (!acting()) return;
    wire_delegate();
    playback().active_delegate->UnPause();
}

int WA_CDECL is_paused() {
    playback_guard hold;
    return acting() ? playback().active_delegate->IsPaused() : 1;
}

int WA_CDECL get_length() { return length_ms(playback().current_track); }

int WA_CDECL get_output_time() {
    playback_state& state = playback();
    playback_guard hold;
    const int start = start_ms(state.current_track);
    if (!acting()) return start;
    wire_delegate();
    const int position = state.active_delegate->GetOutputTime() - start;
    if (position >= length_ms(state.current_track) && state.end_pending) {
        state.end_pending = false;
        PostMessageA(input_module().hMainWindow, WM_WA_MPEG_EOF, 0, 0);
    }
    return position;
}

void WA_CDECL set_output_time(int ms) {
    playback_state& state = playback();
    playback_guard hold;
    if (!acting()) return;
    // The seek goes to the player's output directly; the next wiring puts ours back.
    state.active_delegate->outMod = input_module().outMod;
    state.active_delegate->SetOutputTime(ms + start_ms(state.current_track));
}

void WA_CDECL set_volume(int volume) {
    playback_guard hold;
    if (!acting()) return;
    wire_delegate();
    playback().active_delegate->SetVolume(volume);
}

void WA_CDECL set_pan(int pan) {
    playback_guard hold;
    if (!acting()) return;
    wire_delegate();
    playback().active_delegate->SetPan(pan);
}

void WA_CDECL eq_set(int on, char data[10], int preamp) {
    playback_guard hold;
    if (!acting() || !playback().active_delegate->EQSet) return;
    playback().active_delegate->EQSet(on, data, preamp);
}

}  // namespace cue
