/*
 * Plays a playlist through loaded input plug-ins and records what happens, so that tests can
 * inspect it. Messages sent to the two windows arrive in on_main_message and on_playlist_message,
 * which change entries_ and current_; play then picks an input for the entry and starts the poll
 * timer. Timer ticks and posted messages are dispatched only while run_until or some other message
 * loop runs on the thread. current_ is the playlist position, which messages can move at any
 * moment, whereas playing_ and playing_index_ describe the entry that play last started. Each
 * play, poll, stop, chained and end-of-file step is appended to events_.
 */
#include "player.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "memory_output.h"
#include "visualisation.h"

namespace host {

namespace {

// SetTimer, KillTimer and the WM_TIMER test in on_main_message must agree on this id, or ticks
// would be lost or never stop.
constexpr UINT_PTR poll_timer = 1;

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());  // the folders the tests make are ASCII
}

// The names of the files of Plugins that match PATTERN, as the player finds them.
std::vector<std::wstring> plugin_files(const player_folder& folder, const wchar_t* pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    // The pattern is appended directly, so plugins() has to end in a backslash. The
    // extended-length prefix switches off path normalisation, so the folder must also be absolute
    // and written with backslashes.
    HANDLE search = FindFirstFileW((L"\\\\?\\" + wide(folder.plugins()) + pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already delivered the first entry, hence the test at the end. The order
    // found here becomes the order of loading, and later the order in which inputs are asked about
    // a file.
    do {
        names.push_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

std::wstring ansi_to_wide(const std::string& text) {
    std::wstring result(text.size(), L'\0');
    // One UTF-16 unit per byte is room enough. For empty text the call returns 0, and the resize
    // then gives an empty string.
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                      result.data(), static_cast<int>(result.size()));
    result.resize(static_cast<std::size_t>(n));
    return result;
}

std::string wide_to_ansi(const std::wstring& text) {
    // A character can take two bytes in a double-byte code page, so the buffer has twice the
    // length; the resize cuts it to what was written.
    std::string result(text.size() * 2, '\0');
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                      result.data(), static_cast<int>(result.size()), nullptr,
                                      nullptr);
    result.resize(static_cast<std::size_t>(n));
    return result;
}

// Copies text into a buffer of `size` characters, cut so that its NUL fits.
template <class Char>
void copy_cut(const std::basic_string<Char>& text, Char* out, std::size_t size) {
    // size must be at least 1, since size - 1 would wrap at 0; the callers reject a zero retlen
    // first. With 10 characters and a size of 4, three are copied and the NUL goes to out[3].
    const std::size_t length = std::min(text.size(), size - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), out);
    out[length] = Char{};
}

// Gives null when the library has no such export, so callers test the result before calling it.
template <class Function>
Function export_of(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

std::string upper(std::string text) {
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char.
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

// Whether an input's extension list names the file's extension.
bool declares_extension(const In_Module& record, const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || !record.FileExtensions) return false;
    const std::string extension = upper(name.substr(dot + 1));
    // FileExtensions holds pairs of NUL-terminated strings, a list such as "MP3;MP2" and then its
    // description, and an empty string ends the whole.
    for (const char* p = record.FileExtensions; *p;) {
        const std::string list = upper(p);
        std::size_t start = 0;
        while (start <= list.size()) {
            // The minimum turns npos into the list's length, so the last item is compared too. In
            // "MP3;MP2" the items are cut at 0 to 3 and 4 to 7; start then becomes 8, beyond the
            // length of 7, and the loop ends.
            const std::size_t end = std::min(list.find(';', start), list.size());
            if (list.substr(start, end - start) == extension) return true;
            start = end + 1;
        }
        p += std::strlen(p) + 1;  // the description
        // An empty description also ends the scan, so that p does not step beyond a list that
        // stops here.
        if (!*p) break;
        p += std::strlen(p) + 1;
    }
    return false;
}

}  // namespace

// Wide functions, so that a player folder deeper than MAX_PATH loads too.
player::player(const player_folder& folder, player_options options)
    : options_(options),
      windows_(this),
      output_(&memory_output(options.nop_output ? "N.O.P. memory output" : "Memory output")) {
    // The inputs go first because load_general_purpose_plugins can take its first candidates from
    // inputs_.
    load_input_plugins(folder);
    if (options_.general_purpose_plugins) load_general_purpose_plugins(folder);
}

void player::load_input_plugins(const player_folder& folder) {
    for (const std::wstring& name : plugin_files(folder, L"in_*.dll")) {
        input_plugin plugin;
        plugin.file_name = std::string(name.begin(), name.end());
        plugin.library = LoadLibraryW((wide(folder.plugins()) + name).c_str());
        // A file that does not load is passed over without an error, so one bad library does not
        // keep the rest from loading. A test that needs a certain input finds out through input()
        // or quorvel().
        if (!plugin.library) continue;
        auto get_record = reinterpret_cast<winampGetInModule2_fn>(
            reinterpret_cast<void*>(GetProcAddress(plugin.library, "winampGetInModule2")));
        plugin.record = get_record ? get_record() : nullptr;
        if (!plugin.record) {
            FreeLibrary(plugin.library);
            continue;
        }
        // The host fields are filled before Init, because the plug-in may use its window, instance
        // or output from that call on.
        plugin.record->hMainWindow = windows_.main();
        plugin.record->hDllInstance = plugin.library;
        plugin.record->outMod = output_;
        fill_visualisation(*plugin.record);
        plugin.record->Init();
        inputs_.push_back(plugin);
    }
}

// An input library's own general purpose record, when asked for, is started in the
// library already held.
void player::load_general_purpose_plugins(const player_folder& folder) {
    // Input libraries are listed with the handle they already have and no further LoadLibraryW, so
    // both lists then share a single reference. The destructor relies on this when it decides what
    // to free.
    std::vector<general_purpose_plugin> found;
    if (options_.input_general_purpose_records) {
        for (const auto& plugin : inputs_) found.push_back({plugin.file_name, plugin.library});
    }
    for (const std::wstring& name : plugin_files(folder, L"gen_*.dll")) {
        HMODULE library = LoadLibraryW((wide(folder.plugins()) + name).c_str());
        if (library) found.push_back({std::string(name.begin(), name.end()), library});
    }
    for (auto& plugin : found) {
        auto get_record = export_of<winampGetGeneralPurposePlugin_fn>(
            plugin.library, "winampGetGeneralPurposePlugin");
        plugin.record = get_record ? get_record() : nullptr;
        if (!plugin.record) continue;
        plugin.record->hwndParent = windows_.main();
        plugin.record->hDllInstance = plugin.library;
        // The result is only kept for the tests to read: a plug-in whose init reports failure
        // still joins general_purpose_ and still gets quit at the end.
        plugin.init_result = plugin.record->init();
        general_purpose_.push_back(plugin);
    }
}

// Playback stops while every plug-in is still initialised, and the general purpose plug-ins quit
// before the inputs. The windows are members, destroyed only after this body, so they still exist
// during these calls.
player::~player() {
    stop();
    for (auto& plugin : general_purpose_) plugin.record->quit();
    for (auto& plugin : inputs_) plugin.record->Quit();
    // Freeing waits for a second loop, so that every Quit has returned before the first library is
    // unloaded. A library whose general purpose record was started is kept.
    for (auto& plugin : inputs_) {
        const bool kept = std::any_of(general_purpose_.begin(), general_purpose_.end(),
                                      [&plugin](const general_purpose_plugin& other) {
                                          return other.library == plugin.library;
                                      });
        if (!kept) FreeLibrary(plugin.library);
    }
}

// The comparison ignores case, as file names do on Windows. The pointer stays good for the
// player's lifetime, since inputs_ is filled only during construction.
const input_plugin* player::input(const std::string& file_name) const {
    for (const auto& plugin : inputs_) {
        if (lstrcmpiA(plugin.file_name.c_str(), file_name.c_str()) == 0) return &plugin;
    }
    return nullptr;
}

In_Module& player::quorvel() const {
    const input_plugin* plugin = input("in_quorvel.dll");
    if (!plugin) throw std::runtime_error("in_quorvel.dll was not loaded");
    return *plugin->record;
}

// The player asks every input whether a name is its own, then goes by extension.
const input_plugin* player::plugin_for(const std::string& name) const {
    // All inputs are asked before any extension is looked at, so a later input that claims the
    // name wins over an earlier one that merely lists its extension.
    for (const auto& plugin : inputs_) {
        if (plugin.record->IsOurFile && plugin.record->IsOurFile(name.c_str())) return &plugin;
    }
    for (const auto& plugin : inputs_) {
        if (declares_extension(*plugin.record, name)) return &plugin;
    }
    return nullptr;
}

In_Module* player::input_for(const std::string& name) const {
    const input_plugin* plugin = plugin_for(name);
    return plugin ? plugin->record : nullptr;
}

// Asked of the owning input's export of the same width, else of the other one.
LRESULT player::extended_file_info(const extendedFileInfoStruct& request) const {
    if (!request.filename || !request.metadata || !request.ret || request.retlen == 0) return 0;
    const input_plugin* plugin = plugin_for(request.filename);
    if (!plugin) return 0;
    const int size = static_cast<int>(request.retlen);
    // When the narrow export exists its answer is final, even a 0: the wide one is tried only if
    // the export is absent.
    if (auto narrow = export_of<winampGetExtendedFileInfo_fn>(plugin->library,
                                                               "winampGetExtendedFileInfo")) {
        return narrow(request.filename, request.metadata, request.ret, size);
    }
    auto wide_info =
        export_of<winampGetExtendedFileInfoW_fn>(plugin->library, "winampGetExtendedFileInfoW");
    std::wstring answer(request.retlen, L'\0');
    if (!wide_info ||
        !wide_info(ansi_to_wide(request.filename).c_str(), request.metadata, answer.data(), size)) {
        return 0;
    }
    // c_str() ends the answer at its first NUL, so the unused rest of the buffer is not converted
    // along with it.
    copy_cut(wide_to_ansi(answer.c_str()), request.ret, request.retlen);
    return 1;
}

LRESULT player::extended_file_info(const extendedFileInfoStructW& request) const {
    if (!request.filename || !request.metadata || !request.ret || request.retlen == 0) return 0;
    // The ANSI name serves to find the owner and to call the narrow export. The wide export gets
    // the caller's own name, so characters outside the code page still reach it; the metadata key
    // is narrow for both.
    const std::string name = wide_to_ansi(request.filename);
    const std::string key = wide_to_ansi(request.metadata);
    const input_plugin* plugin = plugin_for(name);
    if (!plugin) return 0;
    const int size = static_cast<int>(request.retlen);
    if (auto wide_info = export_of<winampGetExtendedFileInfoW_fn>(plugin->library,
                                                                  "winampGetExtendedFileInfoW")) {
        return wide_info(request.filename, key.c_str(), request.ret, size);
    }
    auto narrow =
        export_of<winampGetExtendedFileInfo_fn>(plugin->library, "winampGetExtendedFileInfo");
    // The answer may need two bytes for a character that fills one wide place, so a request for 8
    // characters gets a 16-byte buffer; copy_cut trims the converted text to retlen.
    std::string answer(request.retlen * 2, '\0');
    const int answer_size = static_cast<int>(answer.size());
    if (!narrow || !narrow(name.c_str(), key.c_str(), answer.data(), answer_size)) {
        return 0;
    }
    copy_cut(ansi_to_wide(answer.c_str()), request.ret, request.retlen);
    return 1;
}

void player::add_file(const std::string& name) {
    // The size counts the NUL, because the receiving side reads the data as a C string.
    // SendMessageA returns after the message is handled, so the entry is in the playlist by then.
    COPYDATASTRUCT copy = {static_cast<ULONG_PTR>(IPC_PLAYFILE),
                           static_cast<DWORD>(name.size() + 1), const_cast<char*>(name.c_str())};
    SendMessageA(main_window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
}

int player::play(int index) {
    // Stopping precedes the range check, so an index outside the playlist still ends what plays
    // and then gives -1.
    stop();
    if (index < 0 || index >= static_cast<int>(entries_.size())) return -1;
    // The position moves before an input is sought, so it stays on this entry even if no input
    // claims it or Play fails.
    current_ = index;
    // A copy, so that the name stays valid if messages handled during Play change entries_.
    const std::string name = entries_[static_cast<std::size_t>(index)];
    In_Module* module = input_for(name);
    if (!module) return -1;
    module->outMod = output_;
    player_event event{player_event::play, index, name, {}, 0, 0};
    // Set before Play, so that code running inside that call already sees this input as playing; a
    // failing Play takes it back.
    playing_ = module;
    playing_index_ = index;
    event.value = module->Play(name.c_str());
    if (event.value != 0) {
        playing_ = nullptr;
        events_.push_back(event);
        return event.value;
    }
    char title[GETFILEINFO_TITLE_LENGTH] = {};
    module->GetFileInfo(nullptr, title, nullptr);
    event.title = title;
    // Recorded once Play has returned and the title is known, so events raised inside Play stand
    // before this one.
    events_.push_back(event);
    SetTimer(main_window(), poll_timer, static_cast<UINT>(options_.timer_ms), nullptr);
    return 0;
}

void player::stop() {
    if (!playing_) return;
    KillTimer(main_window(), poll_timer);
    In_Module* module = playing_;
    // Cleared before Stop is called, so a tick or another stop that arrives during that call finds
    // nothing playing and returns at once. For the same reason the stop event precedes whatever
    // Stop itself causes.
    playing_ = nullptr;
    events_.push_back({player_event::stop, playing_index_, {}, {}, 0, 0});
    module->Stop();
}

void player::tick() {
    // A timer message that was already queued can still arrive after KillTimer, so the test is
    // needed here as well.
    if (!playing_) return;
    // The output advances first, so that the position polled next takes this tick's audio into
    // account.
    advance_output(options_.tick_ms);
    // GetOutputTime is called before the mutex is taken, so the input's code does not run while
    // the output state is locked.
    player_event event{player_event::poll, playing_index_, {}, {}, playing_->GetOutputTime(), 0};
    {
        output_state& out = memory_output_state();
        std::lock_guard<std::mutex> hold(out.mutex);
        // Bytes per frame: 2 channels of 16 bits make 4, so 17640 bytes played are 4410 frames. A
        // format not yet set gives 0, which the next line keeps out of the division.
        const long long frame = out.channels * (out.bits_per_sample / 8);
        event.played_frames = frame > 0 ? static_cast<long long>(out.played.size()) / frame : 0;
    }
    events_.push_back(event);
}

bool player::run_until(const std::function<bool()>& done, DWORD timeout_ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it is 32 ms. done() is tested first, so a condition that already holds succeeds even
        // with a timeout of 0.
        if (GetTickCount() - start > timeout_ms) return false;
        // Waits 1 ms at most, so done() is also tested again when no message comes, for instance
        // when another thread brings the condition about.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        MSG message;
        // The queue is emptied before done() is asked again, so more events than the awaited one
        // may have been recorded on return.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

void player::insert(int index, const std::string& name, playlist_addition::via_type via) {
    // The index is kept as the plug-in asked for it, before it is brought into range below.
    additions_.push_back({via, index, name});
    const int count = static_cast<int>(entries_.size());
    const int at = index < 0 || index > count ? count : index;
    entries_.insert(entries_.begin() + at, name);
    // Keeps current_ on the same entry: with current_ at 2, an insertion at 1 makes it 3. In an
    // empty playlist it stays 0, so the new entry becomes the current one.
    if (at <= current_ && count > 0) ++current_;
}

// Rows of 13 pixels from the top of the playlist; a point on no row is on no entry.
int player::index_at(POINT point) const {
    const int row = point.y / 13;
    // The sign is tested on y, not on row: -5 / 13 truncates to 0 and would pass for the first
    // row. A y of 30 is row 2, provided there are three entries.
    return point.y >= 0 && row < static_cast<int>(entries_.size()) ? row : -1;
}

// Each dropped file is inserted at the drop point, in the order of the drop.
void player::drop_files(HDROP drop) {
    POINT point = {};
    DragQueryPoint(drop, &point);
    int index = index_at(point);
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length returned leaves out the NUL, so one more character is reserved for it.
        std::vector<char> name(DragQueryFileA(drop, i, nullptr, 0) + 1);
        DragQueryFileA(drop, i, name.data(), static_cast<UINT>(name.size()));
        insert(index, name.data(), playlist_addition::drop);
        // Files dropped on row 1 go to 1, 2 and so on. A drop on no row keeps -1, so each is
        // appended; counting up from -1 would put the second file at the top.
        if (index >= 0) ++index;
    }
    DragFinish(drop);
}

// handled is only ever cleared here, so the caller must pass it in as true; it comes back false
// for messages that this player does not answer.
LRESULT player::on_main_message(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) {
    if (message == WM_TIMER && wparam == poll_timer) {
        tick();
        return 0;
    }
    if (message == WM_COPYDATA) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (copy->dwData == static_cast<ULONG_PTR>(IPC_PLAYFILE) && copy->lpData) {
            insert(-1, static_cast<const char*>(copy->lpData), playlist_addition::play_file);
            return 1;
        }
    }
    if (message == WM_WA_MPEG_EOF) {
        // The player moves on first, then stops the entry and plays the new one.
        events_.push_back({player_event::end_of_file, current_, {}, {}, 0, 0});
        // With three entries, the end of entry 1 moves on to 2 and plays it. At the end of entry
        // 2, next is 3, current_ stays where it is and the player merely stops.
        const int next = current_ + 1;
        if (next < static_cast<int>(entries_.size())) current_ = next;
        stop();
        if (current_ == next) play(next);
        return 0;
    }
    if (message == WM_WA_IPC) {
        // The main window takes the command in lparam and its argument in wparam; the playlist
        // window has them the other way round.
        switch (lparam) {
            case IPC_GET_SHUFFLE:
                return options_.shuffle ? 1 : 0;
            case IPC_GETPLAYLISTFILE:
                // The pointer leads into the entry's own string, so it holds only until that entry
                // or the playlist changes.
                if (wparam < entries_.size()) return reinterpret_cast<LRESULT>(entries_[wparam].c_str());
                return 0;
            case IPC_PLAYFILE: {
                const auto* file = reinterpret_cast<const enqueueFileWithMetaStruct*>(wparam);
                if (file && file->filename) {
                    insert(-1, file->filename, playlist_addition::play_file);
                }
                return 0;
            }
            case IPC_GET_EXTENDED_FILE_INFO:
                return wparam ? extended_file_info(
                                    *reinterpret_cast<const extendedFileInfoStruct*>(wparam))
                              : 0;
            case IPC_GET_EXTENDED_FILE_INFOW:
                return wparam ? extended_file_info(
                                    *reinterpret_cast<const extendedFileInfoStructW*>(wparam))
                              : 0;
            case IPC_SETPLAYLISTPOS:
                // Only the position moves: what plays goes on, and nothing is started. The cast to
                // int turns away a negative position.
                if (static_cast<int>(wparam) >= 0 && wparam < entries_.size()) {
                    current_ = static_cast<int>(wparam);
                }
                return 0;
            default:
                break;
        }
    }
    handled = false;
    return 0;
}

LRESULT player::on_playlist_message(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) {
    if (message == WM_COPYDATA) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        // The size is checked before the data is read as a fileinfo, so a shorter block is left
        // unhandled.
        if (copy->dwData == IPC_PE_INSERTFILENAME && copy->cbData >= sizeof(fileinfo)) {
            const auto* entry = static_cast<const fileinfo*>(copy->lpData);
            // strnlen bounds the read, so a name without a NUL ends at MAX_PATH characters.
            insert(entry->index, std::string(entry->file, strnlen(entry->file, MAX_PATH)),
                   playlist_addition::insert_file_name);
            return 1;
        }
    }
    if (message == WM_DROPFILES) {
        drop_files(reinterpret_cast<HDROP>(wparam));
        return 0;
    }
    if (message == WM_WA_IPC) {
        switch (wparam) {
            case IPC_PE_GETCURINDEX:
                return current_;
            case IPC_PE_DELETEINDEX: {
                const int index = static_cast<int>(lparam);
                if (index >= 0 && index < static_cast<int>(entries_.size())) {
                    entries_.erase(entries_.begin() + index);
                    // Deleting entry 1 while current_ is 3 makes it 2, still the same entry.
                    // Deleting the current entry leaves the index alone, so it then denotes the
                    // one that followed.
                    if (index < current_) --current_;
                }
                return 0;
            }
            case IPC_PE_GETIDXFROMPOINT: {
                const auto* point = reinterpret_cast<const POINT*>(lparam);
                return point ? index_at(*point) : -1;
            }
            case IPC_PE_CHAINED_NEXT:
                // Only noted for the tests; neither the position nor the playback changes.
                events_.push_back(
                    {player_event::chained, current_, {}, {}, static_cast<int>(lparam), 0});
                return 0;
            default:
                break;
        }
    }
    handled = false;
    return 0;
}

}  // namespace host
