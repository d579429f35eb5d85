#include "plugin/playlist_entries.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "core/track_address.h"
#include "platform/winamp_sdk.h"
#include "plugin/host_windows.h"
#include "plugin/sheet_cache.h"

namespace cue {

void insert_playlist_entry(const std::string& name, int& position) {
    fileinfo entry = {};
    // The field keeps its last byte NUL: at most 259 characters of the name survive.
    std::memcpy(entry.file, name.data(), std::min(name.size(), sizeof entry.file - 1));
    entry.index = position;
    ++position;
    COPYDATASTRUCT copy = {IPC_PE_INSERTFILENAME, sizeof entry, &entry};
    SendMessageA(playlist_window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
}

void add_playlist_tracks(const std::string& sheet_path, const std::vector<int>& numbers,
                         int& position) {
    for (int number : numbers) {
        const std::string address = make_track_address(sheet_path, number);
        if (position == -1) {
            COPYDATASTRUCT copy = {static_cast<ULONG_PTR>(IPC_PLAYFILE),
                                   static_cast<DWORD>(address.size() + 1),
                                   const_cast<char*>(address.c_str())};
            SendMessageA(main_window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
        } else {
            insert_playlist_entry(address, position);
        }
    }
}

void expand_sheet(const std::string& sheet_path, int& position) {
    add_playlist_tracks(sheet_path, list_sheet_tracks(sheet_path), position);
}

}  // namespace cue
