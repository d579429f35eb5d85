/*
 * Expands a pattern in one pass from left to right, looking up each placeholder name in the track.
 * Values are appended as they are, so a '%' inside one is not expanded again.
 */
#include "core/title_format.h"

namespace cue {

namespace {

// An unknown name gives an empty text, so %foo% becomes "Unknown".
std::string value_of(const track& record, const std::string& name) {
    if (name == "title") return record.title;
    if (name == "album") return record.album;
    if (name == "file") return record.file_name;
    if (name == "artist") return record.performer;
    if (name == "track") return std::to_string(record.number);
    return {};
}

}  // namespace

std::string format_title(const track& record, const std::string& pattern) {
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != '%') {
            out += pattern[i++];
            continue;
        }
        const std::size_t c = pattern.find_first_of(" %", i + 1);
        // A last '%' with no space or '%' after it ends the title: "a%b" gives "a".
        if (c == std::string::npos) break;
        const std::string value = value_of(record, pattern.substr(i + 1, c - i - 1));
        if (pattern[c] == '%') {
            out += value.empty() ? "Unknown" : value;
            i = c + 1;
            continue;
        }
        // Optional text: the space ends the name and is not copied.
        const std::size_t close = pattern.find('%', c + 1);
        // With performer "Bob", "%artist - %x" gives "Bob- x".
        if (!value.empty()) {
            out += value;
            if (close != std::string::npos) out.append(pattern, c + 1, close - c - 1);
        }
        if (close == std::string::npos) break;
        i = close + 1;
    }
    return out;
}

}  // namespace cue
