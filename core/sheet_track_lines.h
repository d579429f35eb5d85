// The lines of a CUE sheet with one track's TITLE and PERFORMER set to new values: every
// other line stays as it was, the track's own TITLE and PERFORMER lines are replaced, and
// missing ones are added at the end of the track. Lines are read as the sheet reader reads
// them (first word in any case); texts are bytes in the ANSI code page.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cue {

// The sheet's lines without their line ends (LF, or CR LF) and with the new values of
// track n; none when the sheet has no TRACK line numbered n.
std::optional<std::vector<std::string>> lines_with_track_values(const std::string& sheet_text,
                                                                const std::string& title,
                                                                const std::string& performer,
                                                                int n);

}  // namespace cue
