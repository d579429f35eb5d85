/*
 * Reads a file strictly forward through one handle. The constructor takes size and stamp from that
 * handle and sets open_ last; until then read and skip refuse. Both advance position_, which skip
 * checks against the size found at opening.
 */
#include "platform/handle_source.h"

#include <windows.h>

#include <algorithm>

namespace cue {

handle_source::handle_source(const std::string& path)
    : handle_(CreateFileA(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    // Not GetFileInformationByHandle: Wine asks the volume too, for a millisecond.
    LARGE_INTEGER file_size;
    // On this return the handle is still held, and the destructor closes it.
    if (!GetFileSizeEx(handle_, &file_size) || file_size.QuadPart < 0) return;
    size_ = static_cast<std::uint64_t>(file_size.QuadPart);
    FILETIME written;
    if (GetFileTime(handle_, nullptr, nullptr, &written)) {
        stamp_ = file_stamp{size_,
                            std::uint64_t{written.dwHighDateTime} << 32 | written.dwLowDateTime};
    }
    open_ = true;
}

handle_source::~handle_source() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

bool handle_source::read(char* out, std::size_t n) {
    if (!open_) return false;
    while (n > 0) {
        DWORD got = 0;
        const auto asked = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
        // Zero bytes means the file ended early: the result is false, though `out` may be partly
        // filled and position_ has moved.
        if (!ReadFile(handle_, out, asked, &got, nullptr) || got == 0) return false;
        position_ += got;
        bytes_read_ += got;
        out += got;
        n -= got;
    }
    return true;
}

bool handle_source::skip(std::uint64_t n) {
    // With size 100 and position 90, skipping 11 is refused. The min stops the subtraction
    // wrapping if reads went past the recorded size.
    if (!open_ || n > size_ - std::min(position_, size_)) return false;
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(n);
    if (!SetFilePointerEx(handle_, distance, nullptr, FILE_CURRENT)) return false;
    position_ += n;
    return true;
}

}  // namespace cue
