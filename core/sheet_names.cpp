/*
 * Tests name endings through one template shared by the narrow and wide overloads, folding ASCII
 * capitals only, so the locale plays no part.
 */
#include "core/sheet_names.h"

namespace cue {

namespace {

// The suffix must be given in lower case, since only the name is folded.
template <class Char>
bool ends_in(std::basic_string_view<Char> name, std::string_view suffix) {
    // Without this, tail would wrap for a name shorter than the suffix.
    if (name.size() < suffix.size()) return false;
    const std::size_t tail = name.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        Char c = name[tail + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<Char>(c - 'A' + 'a');
        if (c != static_cast<Char>(suffix[i])) return false;
    }
    return true;
}

}  // namespace

bool ends_in_cue(std::string_view name) { return ends_in(name, ".cue"); }
bool ends_in_cue(std::wstring_view name) { return ends_in(name, ".cue"); }
bool ends_in_flac(std::string_view name) { return ends_in(name, ".flac"); }
bool ends_in_flac(std::wstring_view name) { return ends_in(name, ".flac"); }

bool is_flac_sheet_path(const std::string& sheet_path) {
    return sheet_path.size() > 5 && ends_in_flac(sheet_path);
}

}  // namespace cue
