#include "plugin/file_info.h"

#include <cstring>
#include <string>

#include "core/title_format.h"
#include "core/track_address.h"
#include "platform/delegate_modules.h"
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

}  // namespace

void WA_CDECL get_file_info(const char* file, char* title, int* length_in_ms) {
    if (!file || !*file) {
        const track playing = playing_track();
        put_length(length_in_ms, length_ms(playing));
        put_title(title, format_title(playing, current_options().title_format));
        return;
    }
    const split_address address = split_track_address(file);
    track found;
    const bool whole = address.number == whole_sheet;
    found.number = whole ? 1 : address.number;
    if (!find_track(address.sheet_path, found)) return;
    if (whole) {
        put_length(length_in_ms, audio_length(found.directory + found.file_name));
        put_title(title, found.performer + " - " + found.album);
    } else {
        put_length(length_in_ms, length_ms(found));
        put_title(title, found.performer + " - " + found.title);
    }
}

}  // namespace cue
