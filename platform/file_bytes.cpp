#include "platform/file_bytes.h"

#include <utility>

#include "platform/handle_source.h"

namespace cue {

file_read read_file_bytes(const std::string& path, std::uint64_t max_bytes, std::string& bytes) {
    std::optional<file_stamp> stamp;
    return read_file_bytes(path, max_bytes, bytes, stamp);
}

// Straight through the system, one open and as few reads as the size allows: a
// collection's first look reads a thousand sheets.
file_read read_file_bytes(const std::string& path, std::uint64_t max_bytes, std::string& bytes,
                          std::optional<file_stamp>& stamp) {
    handle_source file(path);
    stamp = file.stamp();
    if (!file.is_open()) return file_read::cannot_open;
    if (file.size() > max_bytes) return file_read::too_large;
    std::string read(static_cast<std::size_t>(file.size()), '\0');
    if (!file.read(read.data(), read.size())) return file_read::short_read;
    bytes = std::move(read);
    return file_read::read;
}

}  // namespace cue
