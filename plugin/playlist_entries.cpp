/*
 * Turns a sheet's track numbers into addresses and sends them to the player's windows one at a
 * time. All addresses are built and checked before the first is sent, so a refusal leaves the
 * playlist untouched. Both ways of adding go through send_own, which marks the thread for as long
 * as the window handles the message.
 */
#include "plugin/playlist_entries.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "core/track_address.h"
#include "platform/winamp_sdk.h"
#include "plugin/host_windows.h"
#include "plugin/sheet_cache.h"

namespace cue {

namespace {

// The record's name keeps its last byte NUL.
constexpr std::size_t longest_inserted_name = sizeof(fileinfo::file) - 1;

// A count, so that a nested send does not clear the mark of the outer one.
thread_local int own_sends = 0;

LRESULT send_own(HWND window, COPYDATASTRUCT& copy) {
    ++own_sends;
    const LRESULT result =
        SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    --own_sends;
    return result;
}

}  // namespace

bool sending_playlist_entry() { return own_sends > 0; }

void insert_playlist_entry(const std::string& name, int& position) {
    fileinfo entry = {};
    std::memcpy(entry.file, name.data(), std::min(name.size(), longest_inserted_name));
    entry.index = position;
    ++position;
    // The record may live on the stack because SendMessageA returns only once the window has
    // handled it.
    COPYDATASTRUCT copy = {IPC_PE_INSERTFILENAME, sizeof entry, &entry};
    send_own(playlist_window(), copy);
}

void append_playlist_entry(const std::string& name) {
    // The size includes the terminating NUL.
    COPYDATASTRUCT copy = {static_cast<ULONG_PTR>(IPC_PLAYFILE),
                           static_cast<DWORD>(name.size() + 1), const_cast<char*>(name.c_str())};
    send_own(main_window(), copy);
}

bool add_playlist_tracks(const std::string& sheet_path, const std::vector<int>& numbers,
                         int& position) {
    std::vector<std::string> addresses;
    addresses.reserve(numbers.size());
    for (int number : numbers) addresses.push_back(make_track_address(sheet_path, number));
    if (position != -1 &&
        std::any_of(addresses.begin(), addresses.end(), [](const std::string& address) {
            return address.size() > longest_inserted_name;
        })) {
        return false;
    }
    for (const std::string& address : addresses) {
        if (position == -1) {
            append_playlist_entry(address);
        } else {
            // Each insertion advances position: three tracks put at 5 land at 5, 6 and 7, in sheet
            // order.
            insert_playlist_entry(address, position);
        }
    }
    return true;
}

bool expand_sheet(const std::string& sheet_path, int& position) {
    return add_playlist_tracks(sheet_path, list_sheet_tracks(sheet_path), position);
}

}  // namespace cue
