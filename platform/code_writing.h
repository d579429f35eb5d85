// Writing into executable memory of the process: the pages are made writable for the
// copy and then given back the protection they had.
#pragma once

#include <cstddef>

namespace cue {

// False when the protection cannot be changed (nothing written) or cannot be given back
// (the bytes are written).
bool write_code(void* at, const unsigned char* bytes, std::size_t count);

}  // namespace cue
