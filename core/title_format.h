// Display titles from the user's pattern: literal text with placeholders %name% (the
// value, or "Unknown" when it is empty) and %name text% (the value followed by the text,
// or nothing when the value is empty). Names: title, album, file, artist, track.
#pragma once

#include <string>

#include "core/track.h"

namespace cue {

std::string format_title(const track& record, const std::string& pattern);

}  // namespace cue
