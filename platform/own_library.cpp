/*
 * Answers with the handle that was set, or else finds the module by the address of own_library
 * itself; the folder is cut from that module's file name.
 */
#include "platform/own_library.h"

#include <atomic>

namespace cue {

namespace {
std::atomic<HMODULE> given_library{nullptr};
}

HMODULE own_library() {
    if (HMODULE given = given_library) return given;
    HMODULE library = nullptr;
    // The reference count is left alone, so callers have nothing to free.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&own_library), &library);
    return library;
}

void set_own_library(HMODULE library) { given_library = library; }

std::string own_library_folder() {
    char name[1024] = {};
    const DWORD length = GetModuleFileNameA(own_library(), name, sizeof name);
    // A truncated name returns the full buffer size, so 1023 characters are kept.
    const std::string path(name, length < sizeof name ? length : sizeof name - 1);
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace cue
