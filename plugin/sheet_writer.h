// Writes an edited title and performer of one track back into its CUE sheet file, telling
// the user in a message box when the sheet cannot be read, lacks the track, or cannot be
// written (then offering to try again).
#pragma once

#include <string>

namespace cue {

// title and performer are ANSI texts, written as given; n is the track number. True when
// the sheet was rewritten; the sheet cache then forgets the sheet, so that its tracks are
// read anew with the new values.
bool update_sheet_track(const std::string& sheet_path, const std::string& title,
                        const std::string& performer, int n);

}  // namespace cue
