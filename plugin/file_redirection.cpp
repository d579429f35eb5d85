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

// Whether a track address may stand for its sheet in a call.
enum class redirect {
    never,            // the call could change or create a file: it gets the name itself
    if_sheet_exists,  // the call would create the sheet were it missing
    always,
};

// Whether the name as it stands is a file (a folder is not). GetFileAttributesEx is no
// hooked function, so this reaches the file system whatever is hooked.
bool names_a_file(const char* name) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExA(name, GetFileExInfoStandard, &data) &&
           !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool names_a_file(const wchar_t* name) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(name, GetFileExInfoStandard, &data) &&
           !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Only an open that reads a file that is there may be given the sheet: anything that
// writes, deletes, truncates or creates would do it to the sheet instead.
redirect redirect_for_open(DWORD access, DWORD disposition, DWORD flags) {
    constexpr DWORD changing = GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_WRITE_DATA |
                               FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                               FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;
    if ((access & changing) || (flags & FILE_FLAG_DELETE_ON_CLOSE)) return redirect::never;
    if (disposition == OPEN_EXISTING) return redirect::always;
    if (disposition == OPEN_ALWAYS) return redirect::if_sheet_exists;
    return redirect::never;
}

// Calls `real` with the name, or with the sheet path when the name is a track address
// that names no file of its own and the call may have the sheet. Names that are no track
// address are only scanned, by is_track_address, and never copied. The checks leave the
// thread's last-error value as the caller left it; the real call alone sets it.
template <class Char, class Result, class Call>
Result with_sheet_path(const Char* name, redirect allowed, Result failure, Call real) {
    if (allowed == redirect::never ||
        !is_track_address(name, current_options().unpack_flac_files)) {
        return real(name);
    }
    const DWORD caller_error = GetLastError();
    std::size_t comma = std::char_traits<Char>::length(name);
    while (name[comma - 1] != ',') --comma;
    std::basic_string<Char> sheet_path;
    try {
        sheet_path.assign(name, comma - 1);
    } catch (...) {
        trace_failure("a redirected file function");
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return failure;
    }
    const bool to_sheet =
        !names_a_file(name) &&
        (allowed == redirect::always || names_a_file(sheet_path.c_str()));
    SetLastError(caller_error);
    return real(to_sheet ? sheet_path.c_str() : name);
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
    const auto real = [&](LPCSTR path) {
        return trampoline_CreateFileA(path, access, share, security, disposition, flags,
                                      template_file);
    };
    return with_sheet_path(name, redirect_for_open(access, disposition, flags),
                           INVALID_HANDLE_VALUE, real);
}

HANDLE WINAPI hooked_CreateFileW(LPCWSTR name, DWORD access, DWORD share,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                 DWORD flags, HANDLE template_file) {
    const auto real = [&](LPCWSTR path) {
        return trampoline_CreateFileW(path, access, share, security, disposition, flags,
                                      template_file);
    };
    return with_sheet_path(name, redirect_for_open(access, disposition, flags),
                           INVALID_HANDLE_VALUE, real);
}

DWORD WINAPI hooked_GetFileAttributesA(LPCSTR name) {
    return with_sheet_path(name, redirect::always, INVALID_FILE_ATTRIBUTES,
                           trampoline_GetFileAttributesA);
}

DWORD WINAPI hooked_GetFileAttributesW(LPCWSTR name) {
    return with_sheet_path(name, redirect::always, INVALID_FILE_ATTRIBUTES,
                           trampoline_GetFileAttributesW);
}

}  // namespace cue
