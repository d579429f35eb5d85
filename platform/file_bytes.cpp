#include "platform/file_bytes.h"

#include <fstream>

namespace cue {

file_read read_file_bytes(const std::string& path, std::uint64_t max_bytes, std::string& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return file_read::cannot_open;
    const std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0, std::ios::beg)) return file_read::cannot_open;
    if (static_cast<std::uint64_t>(size) > max_bytes) return file_read::too_large;
    std::string read(static_cast<std::size_t>(size), '\0');
    in.read(read.data(), static_cast<std::streamsize>(read.size()));
    if (static_cast<std::uint64_t>(in.gcount()) != read.size()) return file_read::short_read;
    bytes = std::move(read);
    return file_read::read;
}

}  // namespace cue
