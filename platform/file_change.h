// Whether a file changed, asked of the file system without opening the file: its size and
// last-write time, and the clock that times how long ago that was asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/held_sheets.h"

namespace cue {

// None when the file is gone or cannot be asked about.
std::optional<file_stamp> file_stamp_of(const std::string& path);

// Milliseconds since the system started: cheap enough to ask on every look-up.
std::uint64_t clock_ms();

}  // namespace cue
