/*
 * Replaces the cue sheets in a file dialog's selection buffer with addresses of their tracks, in
 * place. The buffer is first read into a directory and names, then each sheet is expanded through
 * tracks_of, and the result is written back as one path or as a NUL-separated list. The buffer is
 * written only once the result is known to fit, so the other outcomes leave it as it was.
 */
#include "core/selected_sheets.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/sheet_names.h"
#include "core/track_address.h"

namespace cue {

namespace {

// The NUL-ended text at `at`, or nothing when the buffer ends before its NUL.
std::optional<std::string> text_at(const char* buffer, std::size_t size, std::size_t at) {
    // The search is limited to what remains of the buffer, so a missing NUL ends in nothing rather
    // than a read past the end.
    const void* end = std::memchr(buffer + at, '\0', size - at);
    if (!end) return std::nullopt;
    return std::string(buffer + at, static_cast<const char*>(end));
}

struct selection {
    std::string directory;
    std::vector<std::string> names;
};

// The directory is all that stands before the first name's separator. A NUL within it is
// no selection a dialog writes: rewritten, its names would no longer start at first_name.
std::optional<selection> read_selection(const char* buffer, std::size_t size,
                                        std::size_t first_name) {
    if (std::memchr(buffer, '\0', first_name - 1)) return std::nullopt;
    selection chosen;
    chosen.directory.assign(buffer, first_name - 1);
    // A separator other than NUL means one full path; a NUL means a directory followed by a list
    // of names.
    if (buffer[first_name - 1] != '\0') {
        auto name = text_at(buffer, size, first_name);
        if (!name) return std::nullopt;
        chosen.names.push_back(*name);
        return chosen;
    }
    for (std::size_t at = first_name;;) {
        // A list that reaches the buffer's end without its empty closing name is refused whole.
        auto name = at < size ? text_at(buffer, size, at) : std::nullopt;
        if (!name) return std::nullopt;
        if (name->empty()) return chosen;
        // The step needs the name's length, so it comes before the move below.
        at += name->size() + 1;
        chosen.names.push_back(std::move(*name));
    }
}

}  // namespace

selection_rewrite expand_selected_sheets(
    char* buffer, std::size_t size, std::size_t first_name,
    const std::function<std::vector<int>(const std::string&)>& tracks_of) {
    // The byte before first_name is read as the separator, so 0 would wrap around.
    if (first_name == 0 || first_name >= size) return selection_rewrite::unchanged;
    const auto chosen = read_selection(buffer, size, first_name);
    if (!chosen) return selection_rewrite::unchanged;

    bool expanded = false;
    std::vector<std::string> names;
    for (const std::string& name : chosen->names) {
        if (!ends_in_cue(name)) {
            names.push_back(name);
            continue;
        }
        expanded = true;
        for (int number : tracks_of(chosen->directory + "\\" + name)) {
            names.push_back(make_track_address(name, number));
        }
    }
    if (!expanded) return selection_rewrite::unchanged;

    // One name is written as a plain path, even if it came from a list. In both forms the
    // directory keeps its length and one byte separates it from the first name, so first_name
    // stays right.
    if (names.size() == 1) {
        const std::string path = chosen->directory + "\\" + names.front();
        if (path.size() + 1 > size) return selection_rewrite::too_long;
        // Filling the rest with NULs ends the path and wipes what the old selection left behind
        // it.
        std::fill(std::copy(path.begin(), path.end(), buffer), buffer + size, '\0');
        return selection_rewrite::expanded;
    }
    std::string list = chosen->directory;
    list += '\0';
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    // This second NUL is the empty name that closes the list, and size() counts it along with the
    // others.
    list += '\0';
    if (list.size() > size) return selection_rewrite::too_long;
    std::copy(list.begin(), list.end(), buffer);
    return selection_rewrite::expanded;
}

}  // namespace cue
