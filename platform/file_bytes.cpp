#include "platform/file_bytes.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace cue {

namespace {

class file_handle {
public:
    explicit file_handle(HANDLE handle) : handle_(handle) {}
    ~file_handle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

file_read read_file_bytes(const std::string& path, std::uint64_t max_bytes, std::string& bytes) {
    std::optional<file_stamp> stamp;
    return read_file_bytes(path, max_bytes, bytes, stamp);
}

// Straight through the system, one open and as few reads as the size allows: a
// collection's first look reads a thousand sheets.
file_read read_file_bytes(const std::string& path, std::uint64_t max_bytes, std::string& bytes,
                          std::optional<file_stamp>& stamp) {
    stamp.reset();
    const file_handle file(CreateFileA(path.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return file_read::cannot_open;
    // Not GetFileInformationByHandle: Wine asks the volume too, for a millisecond.
    LARGE_INTEGER file_size;
    if (!GetFileSizeEx(file.get(), &file_size) || file_size.QuadPart < 0) {
        return file_read::cannot_open;
    }
    const auto size = static_cast<std::uint64_t>(file_size.QuadPart);
    FILETIME written;
    if (GetFileTime(file.get(), nullptr, nullptr, &written)) {
        stamp = file_stamp{size,
                           std::uint64_t{written.dwHighDateTime} << 32 | written.dwLowDateTime};
    }
    if (size > max_bytes) return file_read::too_large;
    std::string read(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < read.size()) {
        DWORD chunk = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(read.size() - got, 1u << 30));
        if (!ReadFile(file.get(), read.data() + got, asked, &chunk, nullptr) || chunk == 0) break;
        got += chunk;
    }
    if (got != read.size()) return file_read::short_read;
    bytes = std::move(read);
    return file_read::read;
}

}  // namespace cue
