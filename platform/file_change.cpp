/*
 * Asks a file's size and last-write time by its path, and reads the system's millisecond tick
 * count.
 */
#include "platform/file_change.h"

#include <windows.h>

namespace cue {

std::optional<file_stamp> file_stamp_of(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    file_stamp stamp;
    // Widened before the shift: high 1 and low 0 give 4294967296.
    stamp.size = std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
    stamp.write_time = std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 |
                       data.ftLastWriteTime.dwLowDateTime;
    return stamp;
}

std::uint64_t clock_ms() { return GetTickCount64(); }

}  // namespace cue
