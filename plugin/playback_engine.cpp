#include "plugin/playback_engine.h"

#include <windows.h>

#include "core/track_address.h"
#include "platform/delegate_modules.h"
#include "platform/text_conversion.h"
#include "platform/user_message.h"
#include "platform/trace.h"
#include "plugin/current_options.h"
#include "plugin/delegate_stream.h"
#include "plugin/delegate_wiring.h"
#include "plugin/host_windows.h"
#include "plugin/message_ids.h"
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
    unsigned starts = 0;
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
    seen.starts = state.starts;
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
    ++state.starts;
    state.current_address = name;
    state.player_thread = GetCurrentThreadId();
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
        state.start_seek_pending = false;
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

// What the follow-on check needs of the playing track, copied under the lock at every
// poll instead of the whole record.
struct follow_basis {
    bool seamless_next = false;
    int number = 0;
    std::string audio;  // the directory and file name
};

follow_basis follow_basis_of(const track& t) {
    return {t.seamless_next, t.number, t.directory + t.file_name};
}

// Whether `next`, a playlist entry, is the track after `playing` (under `address`) in the
// same audio file, so that the running delegate may simply go on into it.
bool follows_on(const char* next, const follow_basis& playing, const std::string& address) {
    if (!playing.seamless_next || !next) return false;
    const std::string next_name = next;
    const std::size_t comma = next_name.rfind(',');
    if (comma == std::string::npos) return false;
    const std::string prefix = next_name.substr(0, comma + 1);
    if (upper_case(prefix) != upper_case(address.substr(0, prefix.size()))) return false;
    const split_address split = split_track_address(next_name);
    if (split.number != playing.number + 1) return false;
    // A sheet with one audio file per track also numbers its tracks in a row, but its
    // next track needs the delegate started on another file. Asked at every poll: the
    // held record is read through its handle, not copied.
    const held_track following = find_track(split.sheet_path, split.number);
    return following &&
           upper_case(following->directory + following->file_name) == upper_case(playing.audio);
}

// The stream runs on past the track's end only when the entry after the playing one is
// the following track of the same file; otherwise the end is cut at its last sample.
// Asked of the player's windows, so on the player's thread only. With shuffle on, the
// player's next entry is not the one after this.
void foresee_next_entry() {
    follow_basis playing;
    std::string address;
    {
        const playback_state& state = playback();
        playback_guard hold;
        if (!state.playing || state.player_thread != GetCurrentThreadId()) return;
        playing = follow_basis_of(state.current_track);
        address = state.current_address;
    }
    bool run_on = false;
    const HWND playlist = playlist_window();
    if (playlist && !SendMessageA(main_window(), WM_WA_IPC, 0, IPC_GET_SHUFFLE)) {
        const LRESULT index = SendMessageA(playlist, WM_WA_IPC, IPC_PE_GETCURINDEX, 0);
        const char* next = reinterpret_cast<const char*>(SendMessageA(
            main_window(), WM_WA_IPC, static_cast<WPARAM>(index + 1), IPC_GETPLAYLISTFILE));
        run_on = follows_on(next, playing, address);
    }
    stream_guard stream;
    stream->set_run_on(run_on);
}

// The next track follows while the delegate is still decoding the previous one: only
// the positions change.
int chain(const std::string& name, const track& next) {
    int saved_index = 0;
    {
        playback_guard hold;
        saved_index = playback().saved_index;
    }
    {
        stream_guard stream;
        stream->follow(span_of(next));
    }
    PostMessageA(playlist_window(), WM_WA_IPC, IPC_PE_CHAINED_NEXT,
                 0x40000000 | (saved_index & 0xFFFF));
    mark_started(name);
    foresee_next_entry();
    return 0;
}

// The seek to the track's start; the gate opens once it is asked for.
void seek_to_start(In_Module* delegate) {
    int asked = 0;
    {
        stream_guard stream;
        asked = stream->seek(0);
    }
    delegate->SetOutputTime(asked);
    stream_guard stream;
    stream->set_gate(true);
}

// A delegate that opens its output on its own thread gets its start seek at the first poll
// on the player's thread: by then it has opened (and its flush places the stream), or it
// never will, playing on a device of its own, and is sought the old way.
void seek_to_start_if_pending(In_Module* delegate) {
    {
        playback_state& state = playback();
        playback_guard hold;
        if (!state.start_seek_pending || state.player_thread != GetCurrentThreadId()) return;
        state.start_seek_pending = false;
    }
    seek_to_start(delegate);
}

// Starts the module on the audio file at the track's start. While the output's gate is
// closed, the delegate waits: what it would decode before its seek lands is not asked for.
int start_delegate(const cue::module& module, const std::string& audio_path,
                   const std::string& name, const track& found) {
    In_Module* delegate = module.record;
    {
        stream_guard stream;
        stream->begin(span_of(found));
        stream->set_gate(false);
    }
    {
        playback_guard hold;
        playback().fallback_traced = false;
    }
    set_active_delegate(delegate);
    wire_delegate(delegate);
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
    bool opened = false;
    {
        stream_guard stream;
        opened = stream->following();
    }
    if (opened) {
        seek_to_start(delegate);
    } else {
        playback_guard hold;
        playback().start_seek_pending = true;
    }
    mark_started(name);
    foresee_next_entry();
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
// follow one another without a restart. The held record serves as it is: the playback
// state keeps its own copy.
int play_cue_track(const std::string& name, const split_address& address) {
    const held_track stored = find_track(address.sheet_path, address.number);
    if (!stored) {
        report(IDS_PARSE_ERROR, {address.sheet_path, std::to_string(address.number)});
        return -1;
    }
    const track& found = *stored;
    set_current_track(found);
    if (delegate_running()) return chain(name, found);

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
    const int result = start_delegate(*module, audio_path, name, found);
    if (result != 0) {
        report(IDS_MODULE_ERROR, {std::to_string(result), audio_path});
    }
    return result;
}

// Said once a start: positions then come from the delegate's clock.
void trace_bypass(const In_Module* delegate, int position) {
    if (position <= 0) return;
    {
        playback_guard hold;
        if (playback().fallback_traced) return;
        playback().fallback_traced = true;
    }
    const std::string name = delegate->description ? delegate->description : "a delegate";
    trace((name + " does not write through the output module it was given: positions and "
                  "ends by its own clock").c_str());
}

// What Stop weighs, copied under the lock.
struct stopping {
    In_Module* delegate = nullptr;
    follow_basis playing;
    std::string address;
    bool end_pending = false;
};

}  // namespace

int WA_CDECL play(const char* file) {
    const std::string name = file ? file : "";
    const split_address address = split_track_address(name);
    {
        playback_state& state = playback();
        playback_guard hold;
        state.current_track.number = address.number;
    }
    if (address.number == whole_sheet) return play_whole_sheet(address.sheet_path);
    return play_cue_track(name, address);
}

void WA_CDECL stop() {
    playback_state& state = playback();
    stopping now;
    {
        playback_guard hold;
        if (!state.active_delegate || !state.running) return;
        now.delegate = state.active_delegate;
        now.playing = follow_basis_of(state.current_track);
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
    bool cut = false;
    {
        stream_guard stream;
        cut = stream->cut_past_end();
    }
    // The stream goes on into the next track only when no frame of it was dropped.
    if (!now.end_pending && !cut && follows_on(next, now.playing, now.address)) {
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
    seek_to_start_if_pending(seen.delegate);
    foresee_next_entry();
    const stream_reading reading = read_stream();
    int position = reading.position_ms;
    bool ended = reading.ended;
    if (!reading.following) {
        // A delegate that does not write through the output module it was given: its own
        // clock, and the end when that reaches the length.
        position = seen.delegate->GetOutputTime() - seen.start;
        ended = seen.length >= 0 && position >= seen.length;
        trace_bypass(seen.delegate, position);
    }
    // A track without a cut end lasts to the delegate's own end of file.
    if (ended && seen.end_pending) {
        // Another thread's poll may have posted it already, or a new track have started.
        bool post = false;
        {
            playback_state& state = playback();
            playback_guard hold;
            post = state.end_pending && state.starts == seen.starts;
            if (post) state.end_pending = false;
        }
        if (post) PostMessageA(input_module().hMainWindow, WM_WA_MPEG_EOF, 0, 0);
    }
    return position;
}

void WA_CDECL set_output_time(int ms) {
    const playback_view seen = view();
    if (!seen.acting) return;
    wire_delegate(seen.delegate);
    {
        playback_guard hold;
        playback().start_seek_pending = false;
    }
    int asked = 0;
    {
        stream_guard stream;
        asked = stream->seek(ms);
        stream->set_gate(true);
    }
    seen.delegate->SetOutputTime(asked);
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
