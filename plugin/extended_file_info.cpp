// Single metadata values of track addresses, asked for by the player and its media
// library through the exported winampGetExtendedFileInfo.
#include <algorithm>
#include <cstring>
#include <optional>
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

// The value of key for the record, none when the key is not one we answer. The length of
// a whole sheet is its audio file's, which a delegate measures.
std::optional<std::string> answer(const track& record, const char* key, bool whole) {
    if (same_key(key, "title")) return whole ? record.album.str() : record.title;
    if (same_key(key, "album")) return record.album;
    if (same_key(key, "artist")) return record.performer;
    if (same_key(key, "length")) {
        return std::to_string(whole ? audio_length(record.directory + record.file_name)
                                    : length_ms(record));
    }
    if (same_key(key, "track")) return std::to_string(record.number);
    if (same_key(key, "type")) return std::string("0");
    if (same_key(key, "genre")) return record.genre;
    if (same_key(key, "comment")) return record.comment;
    if (same_key(key, "year")) return year_of(record.date);
    return std::nullopt;
}

// Answers 1 when the value was written into ret, cut to fit retlen bytes with its NUL.
// The player's load-time probe (an empty name, key "type") names no sheet and gets 0.
int extended_file_info(const char* filename, const char* metadata, char* ret, int retlen) {
    if (!filename || !metadata || !ret || retlen <= 0) return 0;
    const address_view address = split_track_address_view(filename);
    const bool whole = address.number == whole_sheet;
    const held_track record = find_track(address.sheet_path, whole ? 1 : address.number);
    if (!record) return 0;
    const std::optional<std::string> value = answer(*record, metadata, whole);
    // A sheet without REM GENRE, DATE or COMMENT leaves those keys unanswered.
    if (!value ||
        (value->empty() && (same_key(metadata, "genre") || same_key(metadata, "comment") ||
                            same_key(metadata, "year")))) {
        return 0;
    }
    const std::size_t length = std::min(value->size(), static_cast<std::size_t>(retlen) - 1);
    std::memcpy(ret, value->data(), length);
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
