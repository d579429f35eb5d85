// A whole file read into memory, as the readers take their input, up to a size its caller
// chooses: the size is asked before anything is read.
#pragma once

#include <cstdint>
#include <string>

namespace cue {

// short_read: fewer bytes came than the file's size (a read error, or the file changed
// while it was read): the bytes are no whole sheet.
enum class file_read { read, cannot_open, too_large, short_read };

// Fills `bytes` only when the answer is file_read::read.
file_read read_file_bytes(const std::string& path, std::uint64_t max_bytes, std::string& bytes);

}  // namespace cue
