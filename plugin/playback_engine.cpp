#include "plugin/playback_engine.h"

#include <windows.h>

#include "core/track_address.h"
#include "platform/delegate_modules.h"
#include "platform/text_conversion.h"
#include "platform/user_message.h"
#include "plugin/current_options.h"
#include "plugin/delegate_wiring.h"
#include "plugin/host_windows.h"
#include "plugin/message_ids.h"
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

track playing_track() {
    playback_guard hold;
    return playback().current_track;
}

namespace {

void report(unsigned message, std::initializer_list<std::string> fields) {
    if (!current_options().ignore_errors) {
        show_message(input_module().hMainWindow, message, MB_OK, fields);
    }
}

// What an entry point needs of the state to call the delegate, copied under the lock.
struct playback_view {
    In_Module* delegate = nullptr;
    bool acting = false;  // a delegate plays a track that Play started
    bool running = false;
    bool end_pending = false;
    int start = 0;
    int length = 0;
};

playback_view view() {
    const playback_state& state = playback();
    playback_guard hold;
    playback_view seen;
    seen.delegate = state.active_delegate;
    seen.acting = state.active_delegate && state.playing;
    seen.running = state.running;
    seen.end_pending = state.end_pending;
    seen.start = start_ms(state.current_track);
    seen.length = length_ms(state.current_track);
    return seen;
}

In_Module* acting_delegate() {
    const playback_view seen = view();
    return seen.acting ? seen.delegate : nullptr;
}

bool delegate_running() {
    playback_guard hold;
    return playback().running;
}

void set_active_delegate(In_Module* delegate) {
    playback_guard hold;
    playback().active_delegate = delegate;
}

// A track now plays under this address.
void mark_started(const std::string& name) {
    playback_state& state = playback();
    playback_guard hold;
    state.playing = true;
    state.running = true;
    state.end_pending = true;
    state.current_address = name;
}

void mark_stopped() {
    playback_state& state = playback();
    playback_guard hold;
    state.playing = false;
    state.running = false;
}

// The delegate is stopped and handed back as the player left it.
void stop_delegate(In_Module* delegate) {
    {
        playback_state& state = playback();
        playback_guard hold;
        state.playing = false;
        state.running = false;
        state.active_delegate = nullptr;
    }
    delegate->Stop();
    unwire_delegate(delegate);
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
    playback_guard hold;
    state.current_track = t;
    state.track_start = start_ms(t);
}

// The next track follows while the delegate is still decoding the previous one: only
// the positions change.
int chain(const std::string& name) {
    int saved_index = 0;
    {
        playback_guard hold;
        saved_index = playback().saved_index;
    }
    PostMessageA(playlist_window(), WM_WA_IPC, IPC_PE_CHAINED_NEXT,
                 0x40000000 | (saved_index & 0xFFFF));
    mark_started(name);
    return 0;
}

// Starts the module on the audio file at the track's start. While the output gate is
// closed, nothing the delegate decodes before its seek lands is written.
int start_delegate(const cue::module& module, const std::string& audio_path,
                   const std::string& name, int start) {
    In_Module* delegate = module.record;
    set_active_delegate(delegate);
    wire_delegate(delegate);
    write_gate = false;
    const auto give_back = [delegate] {
        unwire_delegate(delegate);
        set_active_delegate(nullptr);
    };
    int result = 0;
    try {
        result = module.play(audio_path);
    } catch (...) {
        // Out of memory before the module was called: the delegate is as the player left it.
        give_back();
        throw;
    }
    if (result != 0) {
        give_back();
        return result;
    }
    delegate->SetOutputTime(start);
    write_gate = true;
    mark_started(name);
    return 0;
}

int play_whole_sheet(const std::string& sheet_path) {
    // The host stops before it plays; should a chained delegate still run, it must not be
    // left decoding on its own.
    const playback_view seen = view();
    if (seen.delegate && seen.running) stop_delegate(seen.delegate);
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
    mark_stopped();
    return 1;
}

// A track of any sheet, a FLAC file's own included: the tracks of one audio file may
// follow one another without a restart. found starts as a copy of the current track with
// the address's number.
int play_cue_track(const std::string& name, const split_address& address, track found) {
    if (!find_track(address.sheet_path, found)) {
        report(IDS_PARSE_ERROR, {address.sheet_path, std::to_string(address.number)});
        return -1;
    }
    set_current_track(found);
    if (delegate_running()) return chain(name);

    const std::string audio_path = found.directory + found.file_name;
    const std::size_t dot = audio_path.rfind('.');
    if (dot == std::string::npos) {
        report(IDS_NO_EXTENSION, {audio_path});
        return -1;
    }
    const std::string extension = audio_path.substr(dot + 1);
    const cue::module* module = modules::instance().find(upper_case(extension));
    if (!module) {
        report(IDS_NO_MODULE, {extension});
        return -1;
    }
    if (!current_options().ignore_errors &&
        GetFileAttributesA(audio_path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        report(IDS_AUDIO_MISSING, {audio_path});
    }
    const int result = start_delegate(*module, audio_path, name, start_ms(found));
    if (result != 0) {
        report(IDS_MODULE_ERROR, {std::to_string(result), audio_path});
    }
    return result;
}

// What Stop weighs, copied under the lock.
struct stopping {
    In_Module* delegate = nullptr;
    track playing;
    std::string address;
    bool end_pending = false;
};

// Whether the playlist's next entry is the next track of the same audio file, so that
// the running delegate may simply go on into it.
bool next_entry_follows_on(const char* next, const stopping& now) {
    if (!now.playing.seamless_next || !next || now.end_pending) return false;
    const std::string next_name = next;
    const std::size_t comma = next_name.rfind(',');
    if (comma == std::string::npos) return false;
    const std::string prefix = next_name.substr(0, comma + 1);
    if (upper_case(prefix) != upper_case(now.address.substr(0, prefix.size()))) return false;
    const split_address address = split_track_address(next_name);
    if (address.number != now.playing.number + 1) return false;
    // A sheet with one audio file per track also numbers its tracks in a row, but its
    // next track needs the delegate started on another file.
    track following;
    following.number = address.number;
    return find_track(address.sheet_path, following) &&
           upper_case(following.directory + following.file_name) ==
               upper_case(now.playing.directory + now.playing.file_name);
}

}  // namespace

int WA_CDECL play(const char* file) {
    const std::string name = file ? file : "";
    const split_address address = split_track_address(name);
    track current;
    {
        playback_state& state = playback();
        playback_guard hold;
        state.current_track.number = address.number;
        current = state.current_track;
    }
    if (address.number == whole_sheet) return play_whole_sheet(address.sheet_path);
    return play_cue_track(name, address, current);
}

void WA_CDECL stop() {
    playback_state& state = playback();
    stopping now;
    {
        playback_guard hold;
        if (!state.active_delegate || !state.running) return;
        now.delegate = state.active_delegate;
        now.playing = state.current_track;
        now.address = state.current_address;
        now.end_pending = state.end_pending;
    }
    wire_delegate(now.delegate);
    const LRESULT index = SendMessageA(playlist_window(), WM_WA_IPC, IPC_PE_GETCURINDEX, 0);
    {
        playback_guard hold;
        state.saved_index = static_cast<int>(index);
    }
    const char* next = reinterpret_cast<const char*>(
        SendMessageA(main_window(), WM_WA_IPC, static_cast<WPARAM>(index), IPC_GETPLAYLISTFILE));
    if (next_entry_follows_on(next, now)) {
        playback_guard hold;
        state.playing = false;
        return;
    }
    stop_delegate(now.delegate);
}

void WA_CDECL pause() {
    In_Module* delegate = acting_delegate();
    if (!delegate) return;
    wire_delegate(delegate);
    delegate->Pause();
}

void WA_CDECL unpause() {
    In_Module* delegate = acting_delegate();
    if (!delegate) return;
    wire_delegate(delegate);
    delegate->UnPause();
}

int WA_CDECL is_paused() {
    In_Module* delegate = acting_delegate();
    return delegate ? delegate->IsPaused() : 1;
}

int WA_CDECL get_length() { return view().length; }

int WA_CDECL get_output_time() {
    const playback_view seen = view();
    if (!seen.acting) return seen.start;
    wire_delegate(seen.delegate);
    const int position = seen.delegate->GetOutputTime() - seen.start;
    // A track of unknown length lasts to the delegate's own end of file.
    if (seen.length >= 0 && position >= seen.length && seen.end_pending) {
        {
            playback_guard hold;
            playback().end_pending = false;
        }
        PostMessageA(input_module().hMainWindow, WM_WA_MPEG_EOF, 0, 0);
    }
    return position;
}

void WA_CDECL set_output_time(int ms) {
    const playback_view seen = view();
    if (!seen.acting) return;
    // The seek goes to the player's output directly; the next wiring puts ours back.
    seen.delegate->outMod = input_module().outMod;
    seen.delegate->SetOutputTime(ms + seen.start);
}

void WA_CDECL set_volume(int volume) {
    In_Module* delegate = acting_delegate();
    if (!delegate) return;
    wire_delegate(delegate);
    delegate->SetVolume(volume);
}

void WA_CDECL set_pan(int pan) {
    In_Module* delegate = acting_delegate();
    if (!delegate) return;
    wire_delegate(delegate);
    delegate->SetPan(pan);
}

void WA_CDECL eq_set(int on, char data[10], int preamp) {
    In_Module* delegate = acting_delegate();
    if (!delegate || !delegate->EQSet) return;
    delegate->EQSet(on, data, preamp);
}

}  // namespace cue
