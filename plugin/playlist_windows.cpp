#include "plugin/playlist_windows.h"

#include <shellapi.h>

#include <cstring>
#include <vector>

#include "core/flac_reader.h"
#include "core/sheet_names.h"
#include "platform/guarded.h"
#include "platform/library_pin.h"
#include "platform/winamp_sdk.h"
#include "plugin/current_options.h"
#include "plugin/host_windows.h"
#include "plugin/media_library.h"
#include "plugin/playlist_entries.h"

namespace cue {

namespace {

WNDPROC previous_main_proc = nullptr;
WNDPROC previous_playlist_proc = nullptr;

constexpr UINT dropped_name_size = 8096;

WNDPROC subclass(HWND window, WNDPROC procedure, bool wide) {
    // The window keeps calling into this library after a FreeLibrary by the player.
    pin_library_holding(reinterpret_cast<const void*>(procedure));
    const LONG value = reinterpret_cast<LONG>(procedure);
    return reinterpret_cast<WNDPROC>(wide ? SetWindowLongW(window, GWL_WNDPROC, value)
                                          : SetWindowLongA(window, GWL_WNDPROC, value));
}

// The data of WM_COPYDATA need not hold its NUL: the name ends at cbData at the latest.
std::string copied_name(const COPYDATASTRUCT& copy) {
    const char* text = static_cast<const char*>(copy.lpData);
    return std::string(text, strnlen(text, copy.cbData));
}

void observe_library_request(WPARAM wparam, LPARAM lparam) {
    switch (lparam) {
        case IPC_GET_EXTENDED_FILE_INFO:
            if (wparam) {
                note_library_file(
                    reinterpret_cast<const extendedFileInfoStruct*>(wparam)->filename);
            }
            break;
        case IPC_GET_EXTENDED_FILE_INFOW:
            if (wparam > 1000) {
                note_library_file_wide(
                    reinterpret_cast<const extendedFileInfoStructW*>(wparam)->filename);
            }
            break;
        case IPC_LIBRARY_ITEM_COUNT:
            library_refresh(wparam);
            break;
        default:
            break;
    }
}

// The drop is released however its names fare.
struct drop_release {
    HDROP drop;
    ~drop_release() { DragFinish(drop); }
};

// All names of one drop share the position, so they arrive in the order of the drop. Once
// the buffer for the names is had, the drop is ours (a failure before that leaves it to
// the player whole): a name that fails is traced and left out, so that the player is not
// handed the drop again to add what was added already.
void add_dropped_files(HWND playlist, HDROP drop, POINT point) {
    std::vector<char> buffer(dropped_name_size);
    const drop_release release{drop};
    int position = static_cast<int>(SendMessageA(playlist, WM_WA_IPC, IPC_PE_GETIDXFROMPOINT,
                                                 reinterpret_cast<LPARAM>(&point)));
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        guarded_call("a dropped name", [&] {
            UINT length = DragQueryFileA(drop, i, buffer.data(), dropped_name_size);
            if (length >= dropped_name_size) length = dropped_name_size - 1;
            const std::string name(buffer.data(), length);
            if (expand_if_sheet(name, position)) return;
            // A drop point on no entry (-1) appends the whole drop, sheets and files alike.
            if (position == -1) {
                append_playlist_entry(name);
            } else {
                insert_playlist_entry(name, position);
            }
        });
    }
}

// What a window procedure that failed answers: the message goes on to the window's own.
LRESULT CALLBACK previous_main(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return CallWindowProcA(previous_main_proc, window, message, wparam, lparam);
}

LRESULT CALLBACK previous_playlist(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return CallWindowProcA(previous_playlist_proc, window, message, wparam, lparam);
}

}  // namespace

bool expand_if_sheet(const std::string& name, int& position) {
    // A sheet without tracks adds nothing at all.
    if (ends_in_cue(name)) return expand_sheet(name, position);
    if (!current_options().unpack_flac_files || !ends_in_flac(name)) return false;
    std::vector<int> numbers;
    list_flac_tracks(name, numbers);
    if (numbers.empty()) return false;
    return add_playlist_tracks(name, numbers, position);
}

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COPYDATA && !sending_playlist_entry()) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        int position = -1;
        if (copy && copy->dwData == static_cast<ULONG_PTR>(IPC_PLAYFILE) && copy->lpData &&
            expand_if_sheet(copied_name(*copy), position)) {
            return 0;
        }
    } else if (message == WM_WA_IPC) {
        if (current_options().unpack_cues_in_media_library) observe_library_request(wparam, lparam);
        const auto* entry = reinterpret_cast<const enqueueFileWithMetaStruct*>(wparam);
        int position = -1;
        if (lparam == IPC_PLAYFILE && entry && entry->filename &&
            expand_if_sheet(entry->filename, position)) {
            return 0;
        }
    }
    return CallWindowProcA(previous_main_proc, window, message, wparam, lparam);
}

LRESULT CALLBACK playlist_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COPYDATA && !sending_playlist_entry()) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (copy && copy->dwData == IPC_PE_INSERTFILENAME && copy->lpData &&
            copy->cbData >= sizeof(fileinfo)) {
            const auto* entry = static_cast<const fileinfo*>(copy->lpData);
            // The sender's record is read-only: the tracks advance a copy of its index.
            int position = entry->index;
            const std::string name(entry->file, strnlen(entry->file, sizeof entry->file));
            if (expand_if_sheet(name, position)) return 0;
        }
    } else if (message == WM_DROPFILES) {
        HDROP drop = reinterpret_cast<HDROP>(wparam);
        POINT point = {};
        if (DragQueryPoint(drop, &point)) {  // in the client area
            add_dropped_files(window, drop, point);
            return 0;
        }
    }
    return CallWindowProcA(previous_playlist_proc, window, message, wparam, lparam);
}

void subclass_main_window(HWND main, bool wide) {
    previous_main_proc = subclass(main, guarded<&main_window_proc, &previous_main>, wide);
}

void subclass_playlist_window(HWND main) {
    HWND playlist =
        reinterpret_cast<HWND>(SendMessageA(main, WM_WA_IPC, IPC_GETWND_PE, IPC_GETWND));
    previous_playlist_proc = subclass(playlist, guarded<&playlist_window_proc, &previous_playlist>,
                                      IsWindowUnicode(main) != FALSE);
}

}  // namespace cue
