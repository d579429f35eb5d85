// The open-file dialog's selection rewrite over any buffer. The first byte picks the form:
// a selection laid out as the dialog lays it out, from a directory and names split at NUL
// bytes (so the rewritten names are known), or raw bytes with any first-name offset.
// Either way nothing is written at or past `size`, a buffer left unchanged or found too
// short is byte for byte as it was, and a rewrite reads back at the same first-name
// offset as the names it had to make.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/selected_sheets.h"

namespace {

constexpr std::size_t guard_size = 64;
constexpr char guard_byte = '\x5A';

struct selection {
    std::string directory;
    std::vector<std::string> names;
};

std::optional<std::string> text_at(const std::vector<char>& buffer, std::size_t size,
                                   std::size_t at) {
    if (at >= size) return std::nullopt;
    const void* end = std::memchr(buffer.data() + at, '\0', size - at);
    if (!end) return std::nullopt;
    return std::string(buffer.data() + at, static_cast<const char*>(end));
}

// A selection as the player takes it: the directory is all before the first name's
// separator, without a NUL; a full path when that separator is not a NUL, otherwise a
// list of names ended by an empty one.
std::optional<selection> read_back(const std::vector<char>& buffer, std::size_t size,
                                   std::size_t first_name) {
    if (first_name == 0 || first_name >= size) return std::nullopt;
    selection read;
    read.directory.assign(buffer.data(), first_name - 1);
    if (read.directory.find('\0') != std::string::npos) return std::nullopt;
    if (buffer[first_name - 1] != '\0') {
        auto name = text_at(buffer, size, first_name);
        if (!name) return std::nullopt;
        read.names.push_back(*name);
        return read;
    }
    for (std::size_t at = first_name;;) {
        auto name = text_at(buffer, size, at);
        if (!name) return std::nullopt;
        if (name->empty()) return read;
        at += name->size() + 1;
        read.names.push_back(std::move(*name));
    }
}

// The sheets' tracks, a function of the path and of three bytes of the input; a path
// with a '?' cannot be read.
struct sheet_tracks {
    unsigned count = 0;
    int first = 1;
    int step = 1;

    std::vector<int> operator()(const std::string& path) const {
        if (path.find('?') != std::string::npos) return {};
        std::vector<int> numbers;
        const unsigned n = (count + static_cast<unsigned>(path.size())) % 40;
        for (unsigned i = 0; i < n; ++i) numbers.push_back(first + static_cast<int>(i) * step);
        return numbers;
    }
};

// Told here by itself, not by the helpers the rewrite uses: a name ending in ".cue" in
// any case is a sheet, and a track's name is the sheet's, a comma and the number.
bool is_sheet_name(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ending = name.substr(name.size() - 4);
    for (char& c : ending) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ending == ".cue";
}

// The names the rewrite must produce for a selection; none when it holds no sheet.
std::optional<std::vector<std::string>> expected_names(const selection& chosen,
                                                       const sheet_tracks& tracks) {
    bool sheet = false;
    std::vector<std::string> names;
    for (const std::string& name : chosen.names) {
        if (!is_sheet_name(name)) {
            names.push_back(name);
            continue;
        }
        sheet = true;
        for (int number : tracks(chosen.directory + "\\" + name)) {
            names.push_back(name + "," + std::to_string(number));
        }
    }
    if (!sheet) return std::nullopt;
    return names;
}

// Whether the rewritten selection fits: one name as a full path, any other count as a list.
bool fits(const std::string& directory, const std::vector<std::string>& names,
          std::size_t size) {
    if (names.size() == 1) return directory.size() + 1 + names.front().size() + 1 <= size;
    std::size_t needed = directory.size() + 2;
    for (const std::string& name : names) needed += name.size() + 1;
    return needed <= size;
}

// The selection as the dialog writes it, and where its first name starts.
std::string dialog_selection(const std::string& text, bool full_path, std::size_t& first_name) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '\0') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    std::string written = parts.front();
    first_name = written.size() + 1;
    std::vector<std::string> names;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (!parts[i].empty()) names.push_back(parts[i]);
    }
    if (full_path && names.size() == 1) return written + "\\" + names.front() + '\0';
    written += '\0';
    for (const std::string& name : names) written += name + '\0';
    return written + '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 6) return 0;
    const bool raw = (bytes[0] & 1) != 0;
    const bool full_path = (bytes[0] & 2) != 0;
    sheet_tracks tracks;
    tracks.count = bytes[1];
    tracks.first = bytes[2] - 8;
    tracks.step = 1 + bytes[3] % 4;
    const std::string text(reinterpret_cast<const char*>(bytes) + 6, size - 6);

    std::string chosen;
    std::size_t first_name = 0;
    if (raw) {
        chosen = text;
        first_name = (bytes[4] | (bytes[5] << 8)) % (chosen.size() + 2);
    } else {
        chosen = dialog_selection(text, full_path, first_name);
    }
    // The dialog's buffer may be just the selection or larger, with anything after it.
    const std::size_t buffer_size = chosen.size() + (raw ? 0 : bytes[4] % 128);
    std::vector<char> buffer(buffer_size + guard_size, guard_byte);
    std::copy(chosen.begin(), chosen.end(), buffer.begin());
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(chosen.size()),
              buffer.begin() + static_cast<std::ptrdiff_t>(buffer_size), '\x33');
    const std::vector<char> before = buffer;

    const cue::selection_rewrite result =
        cue::expand_selected_sheets(buffer.data(), buffer_size, first_name, tracks);

    for (std::size_t i = buffer_size; i < buffer.size(); ++i) {
        if (buffer[i] != guard_byte) std::abort();  // written past the size
    }
    if (result != cue::selection_rewrite::expanded && buffer != before) std::abort();

    const std::optional<selection> original = read_back(before, buffer_size, first_name);
    if (!original) {
        if (raw && result == cue::selection_rewrite::unchanged) return 0;
        std::abort();  // a dialog's selection always reads; nothing else may be rewritten
    }
    const std::optional<std::vector<std::string>> names = expected_names(*original, tracks);
    if (!names) {
        if (result != cue::selection_rewrite::unchanged) std::abort();
        return 0;
    }
    if (result != (fits(original->directory, *names, buffer_size)
                       ? cue::selection_rewrite::expanded
                       : cue::selection_rewrite::too_long)) {
        std::abort();
    }
    if (result == cue::selection_rewrite::too_long) return 0;
    const std::optional<selection> rewritten = read_back(buffer, buffer_size, first_name);
    if (!rewritten || rewritten->names != *names) std::abort();
    if (rewritten->directory != original->directory) std::abort();
    return 0;
}
