// Writes an edited title or performer of one track back into its CUE sheet file, telling
// the user in a message box when that cannot be done: the sheet cannot be read, lacks the
// track, cannot hold the text as typed, or cannot be written (then offering to try again).
// Nothing but the edited values changes in the file, its encoding and attributes included.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace cue {

struct track_edit {
    int number = 0;
    std::size_t sheet_offset = 0;  // the track's, as the sheet cache gives it
    // As typed; none: the field was not edited and stays as the sheet has it.
    std::optional<std::wstring> title;
    std::optional<std::wstring> performer;
};

// True when the sheet was rewritten; the sheet cache then forgets the sheet, so that its
// tracks are read anew with the new values.
bool update_sheet_track(const std::string& sheet_path, const track_edit& edit);

}  // namespace cue
