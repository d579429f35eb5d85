// Reading a file's version resource as Windows Explorer does, through version.dll.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace release_test {

// Folder of the running program, with a trailing backslash: the build puts the DLL, the
// installer and the test programs side by side.
inline std::string build_folder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string program = path;
    return program.substr(0, program.rfind('\\') + 1);
}

class version_info {
public:
    explicit version_info(const std::string& path) {
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        if (size == 0) return;
        bytes_.resize(size);
        if (!GetFileVersionInfoA(path.c_str(), 0, size, bytes_.data())) bytes_.clear();
    }

    bool present() const { return !bytes_.empty(); }

    std::optional<VS_FIXEDFILEINFO> fixed() {
        const auto* info = static_cast<const VS_FIXEDFILEINFO*>(query("\\"));
        if (!info) return std::nullopt;
        return *info;
    }

    // The language and code page pairs that the string blocks are listed under.
    std::vector<std::pair<WORD, WORD>> translations() {
        std::vector<std::pair<WORD, WORD>> pairs;
        UINT length = 0;
        const auto* words = static_cast<const WORD*>(query("\\VarFileInfo\\Translation", &length));
        for (UINT i = 0; words && i + 1 < length / sizeof(WORD); i += 2) {
            pairs.emplace_back(words[i], words[i + 1]);
        }
        return pairs;
    }

    // A value of the string block for US English in UTF-16 (040904B0).
    std::optional<std::string> text(const std::string& name) {
        UINT length = 0;
        const auto* value = static_cast<const char*>(
            query("\\StringFileInfo\\040904B0\\" + name, &length));
        if (!value) return std::nullopt;
        return std::string(value);
    }

private:
    // VerQueryValueA converts the UTF-16 texts into the spare part of the buffer.
    const void* query(const std::string& block, UINT* length = nullptr) {
        if (bytes_.empty()) return nullptr;
        void* found = nullptr;
        UINT found_length = 0;
        if (!VerQueryValueA(bytes_.data(), block.c_str(), &found, &found_length) || !found) {
            return nullptr;
        }
        if (length) *length = found_length;
        return found;
    }

    std::vector<char> bytes_;
};

}  // namespace release_test
