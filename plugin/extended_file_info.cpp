// Single metadata values of track addresses, asked for by the player and its media
// library through the exported winampGetExtendedFileInfo.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/track_address.h"
#include "platform/delegate_modules.h"
#include "platform/guarded.h"
#include "platform/winamp_sdk.h"
#include "plugin/sheet_cache.h"

namespace cue {

namespace {

bool same_key(const char* key, const char* name) {
    for (; *key && *name; ++key, ++name) {
        char c = *key;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *name) return false;
    }
    return *key == *name;
}

// The year of a REM DATE, which rippers write as 1991, "1991", 2010/04/05 or 07.08.2010:
// its first run of four digits, or the text as it stands when there is none.
std::string year_of(const std::string& date) {
    for (std::size_t i = 0; i + 4 <= date.size(); ++i) {
        const bool four = std::all_of(date.begin() + static_cast<std::ptrdiff_t>(i),
                                      date.begin() + static_cast<std::ptrdiff_t>(i + 4),
                                      [](char c) { return c >= '0' && c <= '9'; });
        const bool more = i + 4 < date.size() && date[i + 4] >= '0' && date[i + 4] <= '9';
        const bool after_digit = i > 0 && date[i - 1] >= '0' && date[i - 1] <= '9';
        if (four && !more && !after_digit) return date.substr(i, 4);
    }
    return date;
}

bool value_of(const char* key, const track& record, bool whole, std::string& value) {
    if (same_key(key, "title")) {
        value = whole ? record.album : record.title;
    } else if (same_key(key, "album")) {
        value = record.album;
    } else if (same_key(key, "artist")) {
        value = record.performer;
    } else if (same_key(key, "length")) {
        value = std::to_string(whole ? audio_length(record.directory + record.file_name)
                                     : length_ms(record));
    } else if (same_key(key, "track")) {
        value = std::to_string(record.number);
    } else if (same_key(key, "type")) {
        value = "0";
    } else if (same_key(key, "genre")) {
        value = record.genre;
    } else if (same_key(key, "comment")) {
        value = record.comment;
    } else if (same_key(key, "year")) {
        value = year_of(record.date);
    } else {
        return false;
    }
    return true;
}

// Answers 1 when the value was written into ret, cut to fit retlen bytes with its NUL.
// The player's load-time probe (an empty name, key "type") names no sheet and gets 0.
int extended_file_info(const char* filename, const char* metadata, char* ret, int retlen) {
    if (!filename || !metadata || !ret || retlen <= 0) return 0;
    const split_address address = split_track_address(filename);
    const bool whole = address.number == whole_sheet;
    track record;
    record.number = whole ? 1 : address.number;
    if (!find_track(address.sheet_path, record)) return 0;
    std::string value;
    // A sheet without REM GENRE, DATE or COMMENT leaves those keys unanswered.
    if (!value_of(metadata, record, whole, value) ||
        (value.empty() && (same_key(metadata, "genre") || same_key(metadata, "comment") ||
                           same_key(metadata, "year")))) {
        return 0;
    }
    const std::size_t length = std::min(value.size(), static_cast<std::size_t>(retlen) - 1);
    std::memcpy(ret, value.data(), length);
    ret[length] = '\0';
    return 1;
}

}  // namespace

}  // namespace cue

// A failure answers 0: no value.
extern "C" __declspec(dllexport) int winampGetExtendedFileInfo(const char* filename,
                                                               const char* metadata, char* ret,
                                                               int retlen) {
    return cue::guarded<&cue::extended_file_info, 0>(filename, metadata, ret, retlen);
}
