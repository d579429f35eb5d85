// The CUE sheet format as the plug-in reads it: line by line, five keywords (FILE, TRACK,
// PERFORMER, TITLE, INDEX) and the REM lines GENRE, DATE and COMMENT, in any case;
// everything else ignored, no errors. Each track that can be played is handed to `store`
// as a `data` record with its start and length. A UTF-8 sheet (see text_encoding.h) is
// read past its byte order mark, and its texts are handed to `to_ansi` first.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "core/track_record.h"

namespace cue {

struct sheet_reader_hooks {
    // True when the record's audio file exists; may move the record to a file found
    // instead. Only such tracks are stored.
    std::function<bool(data&)> check_audio_file;
    // Length in ms of an audio file, negative when undeterminable.
    std::function<int(const std::string&)> audio_length;
    std::function<void(const data&)> store;
    // For a sheet that names a single audio file, when check_audio_file found neither it
    // nor a moved copy: a file of the sheet's own name that can be played. Optional.
    std::function<bool(data&)> find_sheet_named_audio;
    // UTF-8 text in the code page the records keep. Optional: without it, texts stay UTF-8.
    std::function<std::string(const std::string&)> to_ansi;
};

void read_sheet(std::istream& in, const std::string& sheet_path, const sheet_reader_hooks& hooks);
void read_sheet_text(const std::string& text, const std::string& sheet_path,
                     const sheet_reader_hooks& hooks);

// The numbers of the lines whose first word is exactly "TRACK" (upper case only), in file
// order, with repeats next to each other collapsed; past a UTF-8 byte order mark.
std::vector<int> list_track_numbers(std::istream& in);

// mm:ss:ff with 75 frames a second, in ms; no range is enforced.
int cue_time_ms(long long minutes, long long seconds, long long frames);

struct audio_location {
    std::string directory;  // ends with '\', or empty
    std::string file_name;
};

// Where the audio file of a FILE value lies, for a sheet at sheet_path.
audio_location resolve_file_path(const std::string& sheet_path, const std::string& value);

}  // namespace cue
