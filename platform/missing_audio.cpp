#include "platform/missing_audio.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/delegate_modules.h"
#include "platform/file_change.h"
#include "platform/text_conversion.h"

namespace cue {

namespace {

std::string ascii_upper_case(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The order of NTFS listings for ASCII names, whatever the file system: letters compared
// in upper case, then names that differ only in case by their bytes. It depends on the
// names alone, so the same folder gives the same answer everywhere.
bool comes_first(const std::string& a, const std::string& b) {
    const std::string folded_a = ascii_upper_case(a);
    const std::string folded_b = ascii_upper_case(b);
    return folded_a != folded_b ? folded_a < folded_b : a < b;
}

// Files, not folders, whose names match the pattern.
std::vector<std::string> matching_files(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end(), comes_first);
    return names;
}

}  // namespace

std::optional<file_stamp> audio_stamp(const audio_location& audio) {
    return file_stamp_of(audio.directory + audio.file_name);
}

namespace {

// The first file named stem.* in the folder that a delegate module plays.
std::optional<audio_location> find_playable(const std::string& directory,
                                            const std::string& stem) {
    // Wildcards would turn the stem into a pattern that matches other names.
    if (stem.find_first_of("*?") != std::string::npos) return std::nullopt;
    for (const std::string& name : matching_files(directory + stem + ".*")) {
        const std::size_t name_dot = name.rfind('.');
        if (name_dot == std::string::npos) continue;
        if (modules::instance().find(upper_case(name.substr(name_dot + 1)))) {
            return audio_location{directory, name};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<audio_location> find_moved_audio_file(const audio_location& audio) {
    const std::size_t dot = audio.file_name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    return find_playable(audio.directory, audio.file_name.substr(0, dot));
}

std::optional<audio_location> find_sheet_named_audio(const std::string& sheet_path) {
    const std::size_t slash = sheet_path.rfind('\\');
    const std::string directory = sheet_path.substr(0, slash + 1);
    const std::string sheet_name = sheet_path.substr(slash + 1);
    const std::size_t dot = sheet_name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return find_playable(directory, sheet_name.substr(0, dot));
}

}  // namespace cue
