#include "sheets/missing_audio.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/delegate_modules.h"
#include "host/text_conversion.h"
#include "settings/options.h"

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

bool check_audio_file(data& record) {
    const std::string path = record.directory + record.file_name;
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    return resolve_dead_files && find_moved_audio_file(record);
}

bool find_moved_audio_file(data& record) {
    const std::size_t dot = record.file_name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string stem = record.file_name.substr(0, dot);
    // Wildcards would turn the stem into a pattern that matches other names.
    if (stem.find_first_of("*?") != std::string::npos) return false;
    for (const std::string& name : matching_files(record.directory + stem + ".*")) {
        const std::size_t name_dot = name.rfind('.');
        if (name_dot == std::string::npos) continue;
        if (modules::instance().find(upper_case(name.substr(name_dot + 1)))) {
            record.file_name = name;
            return true;
        }
    }
    return false;
}

}  // namespace cue
