#include "platform/file_replacement.h"

#include <windows.h>

namespace cue {

namespace {

bool write_all(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t left = bytes.size() - done;
        const DWORD chunk = left > 0x100000 ? 0x100000 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return FlushFileBuffers(file) != 0;
}

// A file that could not be written in place (read-only, or held open by a program that
// lets nobody write it) is not replaced either. The read-only mark is looked at by itself
// too, as not every system that runs us refuses to open such a file for writing.
bool is_writable(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) {
        return false;
    }
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// What the user or the system marked on the file, which the replacement keeps. The
// archive mark is set afresh, as on any file written: the contents changed since the
// last backup.
constexpr DWORD kept_attributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

bool replace_file_contents(const std::string& path, const std::string& bytes) {
    if (!is_writable(path)) return false;
    const DWORD found = GetFileAttributesA(path.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return false;
    const DWORD attributes = (found & kept_attributes) | FILE_ATTRIBUTE_ARCHIVE;
    const std::size_t slash = path.rfind('\\');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    char temporary[MAX_PATH] = {};
    if (!GetTempFileNameA(folder.c_str(), "quo", 0, temporary)) return false;
    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    bool done = file != INVALID_HANDLE_VALUE;
    if (done) {
        done = write_all(file, bytes);
        CloseHandle(file);
    }
    done = done && SetFileAttributesA(temporary, attributes);
    done = done && MoveFileExA(temporary, path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!done) DeleteFileA(temporary);
    return done;
}

}  // namespace cue
