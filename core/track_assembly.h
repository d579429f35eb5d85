// The last, pure step of resolving a sheet: its parsed tracks and what was found out about
// each distinct audio file they name become the tracks of the sheet.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/cue_reader.h"
#include "core/track.h"

namespace cue {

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
// start.
std::vector<track> assemble_tracks(const parsed_sheet& sheet, const audio_lookup& audio);

// The tracks as a sheet holds them: the first of each number, with the album performer
// for a track that names none.
std::map<int, track> stored_tracks(std::vector<track> tracks);

}  // namespace cue
