// A whole file read into memory, as the readers take their input, up to a size its caller
// chooses: the size is asked before anything is read.
#pragma once

#include <cstdint>
#include <string>

namespace cue {

enum class file_read { read, cannot_open, too_large };

// Fills `bytes` only when the answer is file_read::read.
file_read read_file_bytes(const std::string& path, std::uint64_t max_bytes, std::string& bytes);

}  // namespace cue
