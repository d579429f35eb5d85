// The media library rework. The names that pass the main window in requests for extended
// file information are taken as the names the media library handles; the library's
// item-count notice then replaces the items of noted sheets by one item per track and,
// when asked to, removes the items of the audio files those tracks play.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/winamp_sdk.h"

namespace cue {

// One track's media library item before it is handed over.
struct store_record {
    std::string filename;
    std::string title;
    std::string album;
    std::string artist;
    std::string comment;
    std::string genre;
    int year = -1;
    int track = 0;
    int length = 0;  // seconds
    std::uint8_t type = 0;  // 0 none, 1 audio, 2 video
};

// Observers of the requests 290 and 3026.
void note_library_file(const char* name);
void note_library_file_wide(const wchar_t* name);
// The item-count notice: 0 forgets every noted name, any other count reworks the library.
void library_refresh(WPARAM count);

void add_sheet_tracks_to_library(const std::string& sheet_path);
// Asks the player for the track's metadata, as the library would.
void fill_store_record(const std::string& sheet_path, int number, store_record& record);
// The item's texts point into record: it is valid while record lives unchanged.
void to_item_record(store_record& record, itemRecord& item);

}  // namespace cue
