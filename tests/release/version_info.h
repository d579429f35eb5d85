// Reading a file's version resource as Windows Explorer does, through version.dll.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace release_test {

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

struct version_field {
    const char* name;
    const char* value;
};

// The release's version, as the file version, and the texts given.
inline void expect_release(version_info& info, const std::vector<version_field>& fields) {
    ASSERT_TRUE(info.present());
    const auto fixed = info.fixed();
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(57, 0)));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, 3)));
    for (const auto& field : fields) {
        EXPECT_EQ(info.text(field.name).value_or("(absent)"), field.value) << field.name;
    }
}

}  // namespace release_test
