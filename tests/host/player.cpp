#include "player.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "memory_output.h"
#include "visualisation.h"

namespace host {

namespace {

constexpr UINT_PTR poll_timer = 1;

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());  // the folders the tests make are ASCII
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

// Whether an input's extension list names the file's extension.
bool declares_extension(const In_Module& record, const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || !record.FileExtensions) return false;
    const std::string extension = upper(name.substr(dot + 1));
    for (const char* p = record.FileExtensions; *p;) {
        const std::string list = upper(p);
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t end = std::min(list.find(';', start), list.size());
            if (list.substr(start, end - start) == extension) return true;
            start = end + 1;
        }
        p += std::strlen(p) + 1;  // the description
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
    WIN32_FIND_DATAW entry;
    HANDLE search =
        FindFirstFileW((L"\\\\?\\" + wide(folder.plugins()) + L"in_*.dll").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        input_plugin plugin;
        const std::wstring name = entry.cFileName;
        plugin.file_name = std::string(name.begin(), name.end());
        plugin.library = LoadLibraryW((wide(folder.plugins()) + name).c_str());
        if (!plugin.library) continue;
        auto get_record = reinterpret_cast<winampGetInModule2_fn>(
            reinterpret_cast<void*>(GetProcAddress(plugin.library, "winampGetInModule2")));
        plugin.record = get_record ? get_record() : nullptr;
        if (!plugin.record) {
            FreeLibrary(plugin.library);
            continue;
        }
        plugin.record->hMainWindow = windows_.main();
        plugin.record->hDllInstance = plugin.library;
        plugin.record->outMod = output_;
        fill_visualisation(*plugin.record);
        plugin.record->Init();
        inputs_.push_back(plugin);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

player::~player() {
    stop();
    for (auto& plugin : inputs_) plugin.record->Quit();
    for (auto& plugin : inputs_) FreeLibrary(plugin.library);
}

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
In_Module* player::input_for(const std::string& name) const {
    for (const auto& plugin : inputs_) {
        if (plugin.record->IsOurFile && plugin.record->IsOurFile(name.c_str())) {
            return plugin.record;
        }
    }
    for (const auto& plugin : inputs_) {
        if (declares_extension(*plugin.record, name)) return plugin.record;
    }
    return nullptr;
}

void player::add_file(const std::string& name) {
    COPYDATASTRUCT copy = {static_cast<ULONG_PTR>(IPC_PLAYFILE),
                           static_cast<DWORD>(name.size() + 1), const_cast<char*>(name.c_str())};
    SendMessageA(main_window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
}

int player::play(int index) {
    stop();
    if (index < 0 || index >= static_cast<int>(entries_.size())) return -1;
    current_ = index;
    const std::string name = entries_[static_cast<std::size_t>(index)];
    In_Module* module = input_for(name);
    if (!module) return -1;
    module->outMod = output_;
    player_event event{player_event::play, index, name, {}, 0, 0};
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
    events_.push_back(event);
    SetTimer(main_window(), poll_timer, static_cast<UINT>(options_.timer_ms), nullptr);
    return 0;
}

void player::stop() {
    if (!playing_) return;
    KillTimer(main_window(), poll_timer);
    In_Module* module = playing_;
    playing_ = nullptr;
    events_.push_back({player_event::stop, playing_index_, {}, {}, 0, 0});
    module->Stop();
}

void player::tick() {
    if (!playing_) return;
    advance_output(options_.tick_ms);
    player_event event{player_event::poll, playing_index_, {}, {}, playing_->GetOutputTime(), 0};
    {
        output_state& out = memory_output_state();
        std::lock_guard<std::mutex> hold(out.mutex);
        const long long frame = out.channels * (out.bits_per_sample / 8);
        event.played_frames = frame > 0 ? static_cast<long long>(out.played.size()) / frame : 0;
    }
    events_.push_back(event);
}

bool player::run_until(const std::function<bool()>& done, DWORD timeout_ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeout_ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

void player::insert(int index, const std::string& name) {
    const int count = static_cast<int>(entries_.size());
    const int at = index < 0 || index > count ? count : index;
    entries_.insert(entries_.begin() + at, name);
    if (at <= current_ && count > 0) ++current_;
}

LRESULT player::on_main_message(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) {
    if (message == WM_TIMER && wparam == poll_timer) {
        tick();
        return 0;
    }
    if (message == WM_COPYDATA) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (copy->dwData == static_cast<ULONG_PTR>(IPC_PLAYFILE) && copy->lpData) {
            entries_.emplace_back(static_cast<const char*>(copy->lpData));
            return 1;
        }
    }
    if (message == WM_WA_MPEG_EOF) {
        // The player moves on first, then stops the entry and plays the new one.
        events_.push_back({player_event::end_of_file, current_, {}, {}, 0, 0});
        const int next = current_ + 1;
        if (next < static_cast<int>(entries_.size())) current_ = next;
        stop();
        if (current_ == next) play(next);
        return 0;
    }
    if (message == WM_WA_IPC) {
        switch (lparam) {
            case IPC_GETPLAYLISTFILE:
                if (wparam < entries_.size()) return reinterpret_cast<LRESULT>(entries_[wparam].c_str());
                return 0;
            case IPC_SETPLAYLISTPOS:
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
        if (copy->dwData == IPC_PE_INSERTFILENAME && copy->cbData >= sizeof(fileinfo)) {
            const auto* entry = static_cast<const fileinfo*>(copy->lpData);
            insert(entry->index, std::string(entry->file, strnlen(entry->file, MAX_PATH)));
            return 1;
        }
    }
    if (message == WM_WA_IPC) {
        switch (wparam) {
            case IPC_PE_GETCURINDEX:
                return current_;
            case IPC_PE_DELETEINDEX: {
                const int index = static_cast<int>(lparam);
                if (index >= 0 && index < static_cast<int>(entries_.size())) {
                    entries_.erase(entries_.begin() + index);
                    if (index < current_) --current_;
                }
                return 0;
            }
            case IPC_PE_GETIDXFROMPOINT: {
                // Rows of 13 pixels from the top of the playlist; past the last row, the end.
                const auto* point = reinterpret_cast<const POINT*>(lparam);
                const int row = point ? point->y / 13 : 0;
                return std::min(row, static_cast<int>(entries_.size()));
            }
            case IPC_PE_CHAINED_NEXT:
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
