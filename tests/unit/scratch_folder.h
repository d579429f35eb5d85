// A fresh folder for the files a test writes, removed with them at the end, and the
// folder the build makes its FLAC fixtures in: on Windows the player folder of the test
// host, elsewhere a temporary directory, so the tests of the pure code run natively too.
#pragma once

#include <string>

#ifdef _WIN32
#include "player_folder.h"

namespace test {

using scratch_folder = host::player_folder;

inline std::string flac_fixture(const std::string& name) {
    return host::build_folder() + "flac-fixtures\\" + name;
}

}  // namespace test
#else
#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace test {

class scratch_folder {
public:
    scratch_folder() {
        static std::atomic<unsigned> counter{0};
        root_ = (std::filesystem::temp_directory_path() /
                 ("quorvel-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
                    .string() +
                "/";
        std::filesystem::create_directories(root_);
    }
    ~scratch_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// Beside the test program, as the build lays it out.
inline std::string flac_fixture(const std::string& name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "flac-fixtures" / name)
        .string();
}

}  // namespace test
#endif
