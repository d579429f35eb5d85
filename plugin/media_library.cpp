#include "plugin/media_library.h"

#include <cstdlib>
#include <set>

#include "core/sheet_names.h"
#include "core/track_address.h"
#include "platform/guarded.h"
#include "platform/text_conversion.h"
#include "plugin/current_options.h"
#include "plugin/general_purpose_plugin.h"
#include "plugin/host_windows.h"
#include "plugin/sheet_cache.h"

namespace cue {

namespace {

// Ordered by byte value.
std::set<std::string> seen_sheets;
std::set<std::string> seen_tracks;
std::set<std::string> seen_files;  // other names, and the audio files of held tracks
// The audio files of held tracks: kept across refreshes, emptied only by a count of 0.
std::set<std::string> sheet_audio_files;
bool refresh_running = false;

char type_key[] = "TYPE";
char audio_value[] = "0";
char video_value[] = "1";
char* audio_type[] = {type_key, audio_value, nullptr};
char* video_type[] = {type_key, video_value, nullptr};

// A FLAC file is a sheet only if it carries one, which is known once it is read: until
// then it is an audio file too. The options are those the caller read once for the name.
template <class Char>
void note(const std::string& name, const Char* seen, const options& in_force) {
    const std::basic_string_view<Char> text(seen);
    const bool sheet = ends_in_cue(text);
    const bool flac = in_force.unpack_flac_files && ends_in_flac(text);
    const bool track = is_track_address(seen, in_force.unpack_flac_files);
    if (sheet || flac) seen_sheets.insert(name);
    if (!sheet && in_force.remove_audio_from_media_library) {
        (track ? seen_tracks : seen_files).insert(name);
    }
}

LRESULT remove_library_item(HWND library, const std::string& name) {
    return SendMessageA(library, WM_ML_IPC, reinterpret_cast<WPARAM>(name.c_str()),
                        ML_IPC_DB_REMOVEITEM);
}

// The library may send its item-count notice, a count of 0 included, from inside any
// message of these passes: each pass walks a copy of its set, so that a clear of the set
// on the way cannot pull the names from under it.
void replace_library_sheets() {
    HWND library = library_window();
    if (!library) return;
    const std::set<std::string> sheets = seen_sheets;
    for (const std::string& sheet : sheets) {
        // A FLAC file without a sheet of its own stays the library's item.
        if (ends_in_flac(sheet) && !sheet_tracks(sheet)) continue;
        if (remove_library_item(library, sheet) != ML_NOT_IN_LIBRARY) {
            add_sheet_tracks_to_library(sheet);
        }
    }
    seen_sheets.clear();
}

void collect_sheet_audio() {
    HWND library = library_window();
    if (!library) return;
    const std::set<std::string> tracks = seen_tracks;
    for (const std::string& address : tracks) {
        itemRecord query = {};
        query.filename = const_cast<char*>(address.c_str());
        query.year = query.track = query.length = -1;
        if (SendMessageA(library, WM_ML_IPC, reinterpret_cast<WPARAM>(&query),
                         ML_IPC_DB_UPDATEITEM) == ML_NOT_IN_LIBRARY) {
            continue;
        }
        const split_address split = split_track_address(address);
        const held_track record = find_track(split.sheet_path, split.number);
        if (!record) continue;
        const std::string audio = record->directory + record->file_name;
        seen_files.insert(audio);
        sheet_audio_files.insert(audio);
    }
    seen_tracks.clear();
}

void remove_sheet_audio() {
    HWND library = library_window();
    if (!library) return;
    const std::set<std::string> files = seen_files;
    for (const std::string& name : files) {
        if (sheet_audio_files.count(name)) remove_library_item(library, name);
    }
    seen_files.clear();
}

struct answer {
    std::string text;
    bool answered = false;
};

// The player passes the request to the input plug-in that owns the name.
answer ask_player(const std::string& name, const char* key) {
    char buffer[1024] = {};
    extendedFileInfoStruct request = {name.c_str(), key, buffer, sizeof buffer};
    answer result;
    result.answered = SendMessageA(general_purpose_plugin().hwndParent, WM_WA_IPC,
                                   reinterpret_cast<WPARAM>(&request),
                                   IPC_GET_EXTENDED_FILE_INFO) != 0;
    buffer[sizeof buffer - 1] = '\0';
    result.text = buffer;
    return result;
}

int to_int(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

char* text_or_null(std::string& text) { return text.empty() ? nullptr : text.data(); }

}  // namespace

void note_library_file(const char* name) {
    if (!name) return;
    note(name, name, current_options());
}

void note_library_file_wide(const wchar_t* name) {
    if (!name) return;
    note(to_narrow(std::wstring(name)), name, current_options());
}

void library_refresh(WPARAM count) {
    if (count == 0) {
        seen_sheets.clear();
        seen_tracks.clear();
        seen_files.clear();
        sheet_audio_files.clear();
        return;
    }
    if (refresh_running) return;
    refresh_running = true;
    replace_library_sheets();
    collect_sheet_audio();
    remove_sheet_audio();
    refresh_running = false;
}

void add_sheet_tracks_to_library(const std::string& sheet_path) {
    HWND library = library_window();
    if (!library) return;
    const auto tracks = sheet_tracks(sheet_path);
    if (!tracks) return;
    for (const auto& track : *tracks) {
        store_record record;
        fill_store_record(sheet_path, track.first, record);
        itemRecord item;
        to_item_record(record, item);
        SendMessageA(library, WM_ML_IPC, reinterpret_cast<WPARAM>(&item),
                     ML_IPC_DB_ADDORUPDATEITEM);
    }
}

void fill_store_record(const std::string& sheet_path, int number, store_record& record) {
    record.filename = make_track_address(sheet_path, number);
    record.track = number;
    record.album = ask_player(record.filename, "album").text;
    record.artist = ask_player(record.filename, "artist").text;
    record.comment = ask_player(record.filename, "comment").text;
    record.genre = ask_player(record.filename, "genre").text;
    // Negative: undetermined, whatever the value (the last track of a file whose length
    // is unknown reports that length, -1, minus its start).
    const int length_ms = to_int(ask_player(record.filename, "length").text);
    record.length = length_ms < 0 ? 0 : length_ms / 1000;
    record.title = ask_player(record.filename, "title").text;
    const answer year = ask_player(record.filename, "year");
    record.year = year.answered ? to_int(year.text) : -1;
    const answer type = ask_player(record.filename, "type");
    record.type = !type.answered ? 0 : type.text == "1" ? 2 : 1;
}

void to_item_record(store_record& record, itemRecord& item) {
    item.filename = record.filename.data();
    item.title = text_or_null(record.title);
    item.album = text_or_null(record.album);
    item.artist = text_or_null(record.artist);
    item.comment = text_or_null(record.comment);
    item.genre = text_or_null(record.genre);
    item.year = record.year;
    item.track = record.track;
    item.length = record.length;
    item.extended_info = record.type == 1 ? audio_type : record.type == 2 ? video_type : nullptr;
}

}  // namespace cue

// The media library hands over its window; it is preferred to the search by title.
extern "C" __declspec(dllexport) HWND _setMediaLibraryWindow(HWND window) {
    cue::guarded_call("_setMediaLibraryWindow", [window] { cue::set_library_window(window); });
    return window;
}
