#include "plugin/file_info.h"

#include <cstring>
#include <string>

#include "core/flac_reader.h"
#include "core/sheet.h"
#include "core/sheet_names.h"
#include "core/title_format.h"
#include "core/track_address.h"
#include "platform/delegate_modules.h"
#include "platform/text_conversion.h"
#include "plugin/current_options.h"
#include "plugin/playback_state.h"
#include "plugin/sheet_cache.h"

namespace cue {

namespace {

void put_title(char* title, const std::string& text) {
    if (!title) return;
    const std::size_t length = std::min<std::size_t>(text.size(), GETFILEINFO_TITLE_LENGTH - 1);
    std::memcpy(title, text.data(), length);
    title[length] = '\0';
}

void put_length(int* length_in_ms, int length) {
    if (length_in_ms) *length_in_ms = length;
}

// FLAC tracks are answered from the file's embedded sheet, as for CUE sheets.
void flac_file_info(const split_address& address, char* title, int* length_in_ms) {
    cue::sheet embedded;
    if (!read_flac_sheet(embedded, address.sheet_path)) return;
    const bool whole = address.number == whole_sheet;
    const auto entry = embedded.tracks.find(whole ? 1 : address.number);
    if (entry == embedded.tracks.end()) return;
    const std::string performer = to_narrow(track_performer(embedded, entry->second));
    if (whole) {
        put_length(length_in_ms, audio_length(address.sheet_path));
        put_title(title, performer + " - " + to_narrow(sheet_album(embedded)));
    } else {
        put_length(length_in_ms, track_length(entry->second));
        put_title(title, performer + " - " + to_narrow(track_title(entry->second)));
    }
}

}  // namespace

void WA_CDECL get_file_info(const char* file, char* title, int* length_in_ms) {
    if (!file || !*file) {
        const data playing = playing_track();
        put_length(length_in_ms, playing.length);
        put_title(title, format_title(playing, current_options().title_format));
        return;
    }
    const split_address address = split_track_address(file);
    if (is_flac_sheet_path(address.sheet_path)) {
        flac_file_info(address, title, length_in_ms);
        return;
    }
    data track;
    const bool whole = address.number == whole_sheet;
    track.number = whole ? 1 : address.number;
    if (!find_track(address.sheet_path, track)) return;
    if (whole) {
        put_length(length_in_ms, audio_length(track.directory + track.file_name));
        put_title(title, track.performer + " - " + track.album);
    } else {
        put_length(length_in_ms, track.length);
        put_title(title, track.performer + " - " + track.title);
    }
}

}  // namespace cue
