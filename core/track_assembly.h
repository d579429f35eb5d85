// The last, pure step of resolving a sheet: its parsed tracks and what was found out about
// each distinct audio file they name become the tracks of the sheet. Here the texts of the
// parse are copied, once, into the records.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cue_reader.h"
#include "core/track.h"

namespace cue {

// Makes the text of a UTF-8 sheet the code page the records keep. None: the texts are
// kept as the sheet's bytes are.
using text_conversion = std::string (*)(std::string_view utf8);

// Where the audio of each FILE line lies, by the index of its line, for a sheet at
// sheet_path. A UTF-8 sheet's value is converted first, as the player opens the file by
// that name.
std::vector<audio_location> file_locations(const parsed_sheet& sheet, const std::string& sheet_path,
                                           text_conversion convert);

// Of a track, from the locations above: its FILE line's, or an empty one without a FILE line.
const audio_location& named_location(const std::vector<audio_location>& files,
                                     const parsed_track& t);

struct audio_facts {
    // Where the audio was found: the file named, a moved copy or a file of the sheet's
    // own name. None: it is missing, and so are its tracks.
    std::optional<audio_location> found;
    // Known only when it was asked for, for a file some track lasts to the end of.
    std::optional<track_time> length;
};

// By the path (directory + file name) the sheet gives.
using audio_lookup = std::map<std::string, audio_facts>;

// The tracks whose audio was found, in parse order, a repeated number included. The last
// track of an audio file ends at the file's length, unless that is unknown or before its
// start. files are the sheet's file_locations; a UTF-8 sheet's texts are converted.
std::vector<track> assemble_tracks(const parsed_sheet& sheet,
                                   const std::vector<audio_location>& files,
                                   const audio_lookup& audio, text_conversion convert);

// The tracks as a sheet holds them: the first of each number, with the album performer
// for a track that names none.
std::map<int, track> stored_tracks(std::vector<track> tracks);

}  // namespace cue
