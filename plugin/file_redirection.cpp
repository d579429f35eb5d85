#include "plugin/file_redirection.h"

#include <string>

#include "core/track_address.h"
#include "platform/trace.h"
#include "platform/trampoline_areas.h"
#include "plugin/current_options.h"

namespace cue {

namespace {

template <class Function>
Function trampoline_area(std::uint16_t argument_bytes) {
    return reinterpret_cast<Function>(new_trampoline_area(argument_bytes));
}

// Calls `real` with the name, or with the sheet path when the name is a track address.
// Names that are no track address are only scanned, by is_track_address, and never copied.
template <class Char, class Result, class Call>
Result with_sheet_path(const Char* name, Result failure, Call real) {
    if (!is_track_address(name, current_options().unpack_flac_files)) return real(name);
    std::size_t comma = std::char_traits<Char>::length(name);
    while (name[comma - 1] != ',') --comma;
    Result result;
    DWORD error;
    try {
        const std::basic_string<Char> sheet_path(name, comma - 1);
        result = real(sheet_path.c_str());
        error = GetLastError();
    } catch (...) {
        trace_failure("a redirected file function");
        result = failure;
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    SetLastError(error);
    return result;
}

}  // namespace

const decltype(&::CreateFileA) trampoline_CreateFileA =
    trampoline_area<decltype(&::CreateFileA)>(28);
const decltype(&::CreateFileW) trampoline_CreateFileW =
    trampoline_area<decltype(&::CreateFileW)>(28);
const decltype(&::GetFileAttributesA) trampoline_GetFileAttributesA =
    trampoline_area<decltype(&::GetFileAttributesA)>(4);
const decltype(&::GetFileAttributesW) trampoline_GetFileAttributesW =
    trampoline_area<decltype(&::GetFileAttributesW)>(4);

HANDLE WINAPI hooked_CreateFileA(LPCSTR name, DWORD access, DWORD share,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                 DWORD flags, HANDLE template_file) {
    return with_sheet_path(name, INVALID_HANDLE_VALUE, [&](LPCSTR path) {
        return trampoline_CreateFileA(path, access, share, security, disposition, flags,
                                      template_file);
    });
}

HANDLE WINAPI hooked_CreateFileW(LPCWSTR name, DWORD access, DWORD share,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                 DWORD flags, HANDLE template_file) {
    return with_sheet_path(name, INVALID_HANDLE_VALUE, [&](LPCWSTR path) {
        return trampoline_CreateFileW(path, access, share, security, disposition, flags,
                                      template_file);
    });
}

DWORD WINAPI hooked_GetFileAttributesA(LPCSTR name) {
    return with_sheet_path(name, INVALID_FILE_ATTRIBUTES, trampoline_GetFileAttributesA);
}

DWORD WINAPI hooked_GetFileAttributesW(LPCWSTR name) {
    return with_sheet_path(name, INVALID_FILE_ATTRIBUTES, trampoline_GetFileAttributesW);
}

}  // namespace cue
