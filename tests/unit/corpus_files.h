// The shared corpus of real-world sheets, read where it lies: where QUORVEL_CORPUS points
// when it is set, else where the build found it (QUORVEL_CORPUS_DIR). Its file names hold
// characters of every script, so they go by UTF-16. A clone without the corpus skips the
// tests that read it.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

namespace test {

inline std::wstring wide_of_utf8(const std::string& text) {
    wchar_t wide[MAX_PATH * 2] = {};
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide, MAX_PATH * 2);
    return wide;
}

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

// UTF-8. The variable holds a Linux path as Wine hands it over; Z: is Wine's root drive.
inline std::string corpus_folder() {
    const char* set = std::getenv("QUORVEL_CORPUS");
    if (!set || !*set) return QUORVEL_CORPUS_DIR;
    return set[0] == '/' ? std::string("Z:") + set : std::string(set);
}

inline bool corpus_present() {
    const DWORD attributes = GetFileAttributesW(wide_of_utf8(corpus_folder()).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// relative: UTF-8, as the corpus names its files.
inline std::string corpus_file(const std::string& relative) {
    return bytes_of_file(wide_of_utf8(corpus_folder() + "/" + relative));
}

}  // namespace test

// In a test or its SetUp: the test is skipped, saying why, when the corpus is not there.
#define SKIP_WITHOUT_CORPUS()                                                                 \
    do {                                                                                      \
        if (!test::corpus_present()) GTEST_SKIP() << "no corpus at " << test::corpus_folder(); \
    } while (false)
