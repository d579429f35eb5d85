// Reads a sheet and finds what its tracks need: the one place that tells a CUE sheet from
// a FLAC file's sheet. It reads files and asks delegate modules for lengths, so it runs
// with no lock of ours held.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/held_sheets.h"
#include "core/track.h"

namespace cue {

// The sheet's tracks by number, empty when it has no track whose audio was found or is
// no sheet (too large, not FLAC); none when its file cannot be opened. `stamp` gets the
// sheet file's size and last-write time from before its bytes were read, when they are
// known; `basis` what else the reading rests on.
std::optional<std::map<int, track>> resolve_sheet(const std::string& sheet_path,
                                                  std::optional<file_stamp>& stamp,
                                                  reading_basis& basis);

}  // namespace cue
