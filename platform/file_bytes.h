// A whole file read into memory, as the readers take their input.
#pragma once

#include <optional>
#include <string>

namespace cue {

// None when the file cannot be opened.
std::optional<std::string> read_file_bytes(const std::string& path);

}  // namespace cue
