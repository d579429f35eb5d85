// The shared corpus of real-world sheets, read where it lies (QUORVEL_CORPUS_DIR, set by
// the build). Its file names hold characters of every script, so they go by UTF-16.
#pragma once

#include <windows.h>

#include <string>

namespace test {

inline std::string bytes_of_file(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// relative: UTF-8, as the corpus names its files.
inline std::string corpus_file(const std::string& relative) {
    const std::string path = std::string(QUORVEL_CORPUS_DIR) + "/" + relative;
    wchar_t wide[MAX_PATH * 2] = {};
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide, MAX_PATH * 2);
    return bytes_of_file(wide);
}

}  // namespace test
