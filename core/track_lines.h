// What the track information dialog lists for a CUE sheet: one line per track, with its
// audio file named only when the sheet's tracks use more than one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/track.h"

namespace cue {

// mm:ss, minutes at least two digits (100:00 after 100 minutes); ??:?? when negative.
std::string format_mm_ss(long long ms);

struct track_list {
    std::vector<std::string> lines;  // in ascending track number
    // The one audio file of every track, or "Multiple Audio Files ".
    std::string audio_file;
};

// "performer - title[, file] (start - end)"; the end is ??:?? for an undetermined length.
track_list list_tracks(const std::map<int, track>& tracks);

}  // namespace cue
