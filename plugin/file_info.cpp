/*
 * Gives the player an entry's title and length by one of three paths: the playing track when no
 * name is given, a single track for a numbered address, and the album with its audio file for a
 * whole sheet. Both outputs pass through put_length and put_title, which skip a null pointer.
 */
#include "plugin/file_info.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/title_format.h"
#include "core/track_address.h"
#include "platform/delegate_modules.h"
#include "plugin/current_options.h"
#include "plugin/playback_state.h"
#include "plugin/sheet_cache.h"

namespace cue {

namespace {

void put_length(int* length_in_ms, int length) {
    if (length_in_ms) *length_in_ms = length;
}

// The parts one after the other straight into the player's buffer, cut to its size.
void put_title(char* title, std::initializer_list<std::string_view> parts) {
    if (!title) return;
    constexpr auto room = static_cast<std::size_t>(GETFILEINFO_TITLE_LENGTH - 1);
    std::size_t at = 0;
    for (const std::string_view part : parts) {
        // Once the buffer is full, room - at is 0, so later parts copy nothing and the subtraction
        // cannot wrap. With 10 bytes left, a 25-byte part is cut to 10.
        const std::size_t n = std::min(part.size(), room - at);
        std::memcpy(title + at, part.data(), n);
        at += n;
    }
    title[at] = '\0';
}

}  // namespace

void WA_CDECL get_file_info(const char* file, char* title, int* length_in_ms) {
    if (!file || !*file) {
        // Length and title both come from this one copy, so they describe the same track.
        const track playing = playing_track();
        put_length(length_in_ms, length_ms(playing));
        put_title(title, {format_title(playing, current_options().title_format)});
        return;
    }
    const address_view address = split_track_address_view(file);
    if (address.number != whole_sheet) {
        if (const held_track found = find_track(address.sheet_path, address.number)) {
            put_length(length_in_ms, length_ms(*found));
            put_title(title, {found->performer, " - ", found->title});
        }
        return;
    }
    // A whole sheet shows its album; its length is its first track's audio file's.
    const held_track first = find_track(address.sheet_path, 1);
    if (!first) return;
    put_title(title, {first->performer, " - ", first->album});
    put_length(length_in_ms, audio_length(first->directory + first->file_name));
}

}  // namespace cue
