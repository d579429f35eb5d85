// The CUE sheet format as the plug-in reads it: line by line, five keywords (FILE, TRACK,
// PERFORMER, TITLE, INDEX) and the REM lines GENRE, DATE and COMMENT, in any case;
// everything else ignored, no errors; a TRACK without an INDEX line is skipped. Parsing
// touches no file: every track is given as if its audio file existed, and whoever
// resolves the sheet drops the tracks whose audio is missing and measures the audio of
// those that last to its end. A UTF-8 sheet (see text_encoding.h) is read past its byte
// order mark.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/track_time.h"

namespace cue {

// Real sheets take a few kilobytes: text larger than this is no sheet, and is not read
// (neither a sheet file nor a sheet kept in a FLAC file's tag).
constexpr std::size_t max_sheet_bytes = 16000000;

struct audio_location {
    std::string directory;  // ends with '\', or empty
    std::string file_name;
};

// A statement of the sheet: from its keyword to past the line end it stops at, in bytes
// of the input parsed.
struct sheet_span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

constexpr std::size_t no_file_value = static_cast<std::size_t>(-1);

// A parse holds views into the bytes it was parsed from (every text and FILE value): it is
// valid only while those bytes live unchanged. Nothing is copied while parsing; whoever
// keeps a track copies its texts (see track_assembly.h).
struct parsed_track {
    // Member by member: the reader makes one a track, and zeroing the whole record first
    // took longer than reading the track's lines. So every member needs its initializer.
    parsed_track() {}

    // Its own values, without the album performer filled in; empty when not given. The
    // album and album performer are the sheet's, kept once for all its tracks.
    std::string_view title;
    std::string_view performer;
    // From its own REM lines; none: the sheet's.
    std::optional<std::string_view> genre;
    std::optional<std::string_view> date;
    std::optional<std::string_view> comment;
    int number = 1;
    bool seamless_next = true;  // as track::seamless_next
    // The track lasts to the end of its audio file; otherwise end is its end.
    bool to_audio_end = false;
    // In CD frames.
    track_time start;
    std::optional<track_time> end;
    // The FILE line its audio file came from: an index into parsed_sheet's files, or
    // no_file_value when no FILE line came before it.
    std::size_t file = no_file_value;
    // Where its TRACK statement begins (track::sheet_offset) and ends, and the TITLE and
    // PERFORMER statements that gave it its title and performer, if any: what the sheet
    // writer edits.
    std::size_t sheet_offset = 0;
    std::size_t track_statement_end = 0;
    std::optional<sheet_span> title_statement;
    std::optional<sheet_span> performer_statement;
};

struct parsed_sheet {
    // In the order they would be stored; a number may come back, the first one counts.
    std::vector<parsed_track> tracks;
    // The FILE values as the sheet writes them, in the order of their lines.
    std::vector<std::string_view> files;
    // Of the TITLE, PERFORMER and REM lines before the first TRACK.
    std::string_view album;
    std::string_view album_performer;
    std::string_view genre;
    std::string_view date;
    std::string_view comment;
    bool utf8 = false;  // the texts and FILE values are UTF-8

    std::string_view file_value(const parsed_track& t) const {
        return t.file == no_file_value ? std::string_view() : files[t.file];
    }
};

// The parse views bytes (see above): they must outlive it. Two FILE lines of a sheet at
// sheet_path name one audio file when their values resolve to the same place, and the
// parse follows that; the texts of a UTF-8 sheet are left in UTF-8.
parsed_sheet parse_sheet(std::string_view bytes, const std::string& sheet_path);

// Every FILE line of the sheet names the same audio file (and there is one): if it has
// gone, a file of the sheet's own name may stand in for it.
bool names_one_audio_file(std::string_view bytes);

// The numbers of the lines whose first word is exactly "TRACK" (upper case only), in file
// order, with repeats next to each other collapsed; past a UTF-8 byte order mark.
std::vector<int> list_track_numbers(std::string_view bytes);

// Where the audio file of a FILE value lies, for a sheet at sheet_path.
audio_location resolve_file_path(const std::string& sheet_path, std::string_view value);

// The two FILE values resolve to the same place, worked out without a copy.
bool same_audio_file(const std::string& sheet_path, std::string_view a, std::string_view b);

}  // namespace cue
