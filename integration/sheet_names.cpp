/*
 * Compares a name's last characters with a lower-case ASCII suffix, through one template for
 * narrow and wide text.
 */
#include "integration/sheet_names.h"

namespace cue {

namespace {

template <class Text>
bool ends_in(const Text& name, const char* suffix) {
    std::size_t length = 0;
    while (suffix[length]) ++length;
    // For a shorter name the unsigned subtraction below would wrap.
    if (name.size() < length) return false;
    const std::size_t tail = name.size() - length;
    for (std::size_t i = 0; i < length; ++i) {
        auto c = name[tail + i];
        // Only A to Z are folded, so a suffix must be given in lower case.
        if (c >= 'A' && c <= 'Z') c = static_cast<decltype(c)>(c - 'A' + 'a');
        if (c != static_cast<decltype(c)>(suffix[i])) return false;
    }
    return true;
}

}  // namespace

bool ends_in_cue(const std::string& name) { return ends_in(name, ".cue"); }
bool ends_in_cue(const std::wstring& name) { return ends_in(name, ".cue"); }
bool ends_in_flac(const std::string& name) { return ends_in(name, ".flac"); }

}  // namespace cue
