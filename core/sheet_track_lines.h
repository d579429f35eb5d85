// A CUE sheet with one track's TITLE or PERFORMER set to a new value, every other byte as
// it was. The track is the one the reader gives for a TRACK statement; the statement that
// gave it the value is replaced by a line of the writer's own, or, when it had none, a new
// line follows its TRACK line (or its TITLE line, for a performer), ended as the lines
// around it are. The result is read back before it is given: what the reader would not
// read as written is never offered.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cue {

struct track_value_edit {
    std::size_t sheet_offset = 0;  // of the track's TRACK statement, as the reader gives it
    int number = 0;
    // Bytes in the sheet's encoding; none: the value stays as the sheet has it.
    std::optional<std::string> title;
    std::optional<std::string> performer;
};

// A value the sheet can hold: the format has no escape, so no double quote, and no line
// end.
bool is_writable_value(std::string_view value);

struct edited_sheet {
    enum class outcome {
        edited,
        no_such_track,
        // A value cannot be written, or the sheet is so malformed around the track that the
        // reader would not read the edit back as written (or would read another track anew).
        not_readable_back,
    };
    outcome result = outcome::no_such_track;
    std::string bytes;  // when edited
};

edited_sheet sheet_with_track_values(std::string_view sheet, const track_value_edit& edit);

}  // namespace cue
