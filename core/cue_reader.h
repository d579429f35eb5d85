// The CUE sheet format as the plug-in reads it: line by line, five keywords (FILE, TRACK,
// PERFORMER, TITLE, INDEX) and the REM lines GENRE, DATE and COMMENT, in any case;
// everything else ignored, no errors; a TRACK without an INDEX line is skipped. Parsing
// touches no file: every track is given as if its audio file existed, and whoever
// resolves the sheet drops the tracks whose audio is missing and measures the audio of
// those that last to its end. A UTF-8 sheet (see text_encoding.h) is read past its byte
// order mark; its texts are left in UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/track.h"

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

struct parsed_track {
    // Its own values, start and end in CD frames, without the album performer filled in.
    // The album, album performer and audio location are the sheet's, kept once for all
    // its tracks, and so are the genre, date and comment its own REM lines do not give.
    // record.sheet_offset is the beginning of its TRACK statement.
    track record;
    bool own_genre = false;
    bool own_date = false;
    bool own_comment = false;
    // The FILE line its audio location came from: an index into parsed_sheet's files, or
    // no_file_value when no FILE line came before it.
    std::size_t file = no_file_value;
    // The track lasts to the end of its audio file; otherwise record.end is its end.
    bool to_audio_end = false;
    // Where its TRACK statement ends, and the TITLE and PERFORMER statements that gave it
    // its title and performer, if any: what the sheet writer edits.
    std::size_t track_statement_end = 0;
    std::optional<sheet_span> title_statement;
    std::optional<sheet_span> performer_statement;
};

struct sheet_file {
    std::string value;  // as the sheet writes it
    audio_location location;
};

struct parsed_sheet {
    // In the order they would be stored; a number may come back, the first one counts.
    std::vector<parsed_track> tracks;
    std::vector<sheet_file> files;  // of the FILE lines, in their order
    // Of the TITLE, PERFORMER and REM lines before the first TRACK.
    std::string album;
    std::string album_performer;
    std::string genre;
    std::string date;
    std::string comment;
    bool utf8 = false;  // the texts and FILE values are UTF-8

    std::string_view file_value(const parsed_track& t) const;
    const audio_location& location(const parsed_track& t) const;
};

parsed_sheet parse_sheet(std::string_view bytes, const std::string& sheet_path);

// Every FILE line of the sheet names the same audio file (and there is one): if it has
// gone, a file of the sheet's own name may stand in for it.
bool names_one_audio_file(std::string_view bytes);

// The numbers of the lines whose first word is exactly "TRACK" (upper case only), in file
// order, with repeats next to each other collapsed; past a UTF-8 byte order mark.
std::vector<int> list_track_numbers(std::string_view bytes);

// Where the audio file of a FILE value lies, for a sheet at sheet_path.
audio_location resolve_file_path(const std::string& sheet_path, std::string_view value);

}  // namespace cue
