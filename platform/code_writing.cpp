#include "platform/code_writing.h"

#include <windows.h>

#include <cstring>

namespace cue {

bool write_code(void* at, const unsigned char* bytes, std::size_t count) {
    // Executable while writable: another thread may be running code on the same page.
    DWORD previous = 0;
    if (!VirtualProtect(at, count, PAGE_EXECUTE_READWRITE, &previous)) return false;
    std::memcpy(at, bytes, count);
    DWORD ignored = 0;
    return VirtualProtect(at, count, previous, &ignored) != FALSE;
}

}  // namespace cue
