// A whole file read into memory, as the readers take their input, up to a size its caller
// chooses: the size is asked before anything is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/held_sheets.h"

namespace cue {

// short_read: fewer bytes came than the file's size (a read error, or the file changed
// while it was read): the bytes are no whole sheet.
enum class file_read { read, cannot_open, too_large, short_read };

// Fills `bytes` only when the answer is file_read::read.
file_read read_file_bytes(const std::string& path, std::uint64_t max_bytes, std::string& bytes);
// The same, and `stamp` gets the file's size and last-write time from the open file, before
// its bytes are read (none when they cannot be asked): the values file_stamp_of gives, without
// a call of its own.
file_read read_file_bytes(const std::string& path, std::uint64_t max_bytes, std::string& bytes,
                          std::optional<file_stamp>& stamp);

}  // namespace cue
