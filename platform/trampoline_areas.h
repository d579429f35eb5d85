// The executable areas that trampolines live in, reserved at run time and kept until the
// process ends.
#pragma once

#include <cstdint>

namespace cue {

// A new area of trampoline_size bytes holding placeholder_body(argument_bytes): callable as
// a function of that many argument bytes that returns 0, until a hook is installed into it.
// Null when no executable memory can be had.
void* new_trampoline_area(std::uint16_t argument_bytes);

}  // namespace cue
