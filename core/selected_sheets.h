// The selection buffer of an open-file dialog, rewritten so that every chosen CUE sheet
// becomes the track addresses of its tracks. Pure text work: the sheets are read by the
// function handed in.
//
// A selection is one full path ("C:\m\a.cue", the name starting at first_name), or the
// directory, a NUL, and names each ended by a NUL, the list ended by an empty name
// ("C:\m\0a.cue\0b.mp3\0\0"). The rewrite keeps the directory text, so the first name
// still starts at first_name: one resulting name is written as a full path, any other
// count in the list form.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace cue {

enum class selection_rewrite {
    unchanged,  // no sheet chosen, or no selection to read; the buffer is untouched
    expanded,   // the buffer holds the new selection
    too_long,   // the new selection does not fit; the buffer is untouched
};

// `size` is the buffer's size in characters. `tracks_of` gives the track numbers of the
// sheet at a path, in order (none when it cannot be read: the sheet leaves the selection).
selection_rewrite expand_selected_sheets(
    char* buffer, std::size_t size, std::size_t first_name,
    const std::function<std::vector<int>(const std::string&)>& tracks_of);

}  // namespace cue
