// What the file-function hooks add to every file call of the player: GetFileAttributesA
// and CreateFileA + CloseHandle, through the patched functions against the real ones
// (their trampolines), in alternating rounds of the same run under Wine. Ordinary names
// cost the replacement a scan of the name; track addresses also a copy of the sheet path and
// a look at whether the address is a file of its own.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "player_folder.h"
#include "plugin/file_redirection.h"
#include "plugin/hook_installers.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int rounds = 41;
constexpr int calls_per_round = 2000;

template <class Call>
double round_ns(Call call) {
    const auto start = clock_type::now();
    for (int i = 0; i < calls_per_round; ++i) call();
    const std::chrono::duration<double, std::nano> spent = clock_type::now() - start;
    return spent.count() / calls_per_round;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Hooked, class Real>
void compare(const char* what, Hooked hooked, Real real) {
    std::vector<double> hooked_ns, real_ns;
    for (int round = 0; round < rounds; ++round) {
        // Each side goes first in every other round, so neither gains from a warm start.
        if (round % 2) real_ns.push_back(round_ns(real));
        hooked_ns.push_back(round_ns(hooked));
        if (round % 2 == 0) real_ns.push_back(round_ns(real));
    }
    const double h = median(hooked_ns);
    const double r = median(real_ns);
    std::printf("%-50s %9.0f ns %9.0f ns %7.3f\n", what, h, r, h / r);
}

}  // namespace

int main() {
    host::player_folder folder;
    const std::string audio = folder.write_file("music\\01 Opening.mp3", "audio");
    const std::string sheet = folder.write_file(
        "music\\Album.cue", "FILE \"01 Opening.mp3\" MP3\r\n  TRACK 01 AUDIO\r\n"
                            "    INDEX 01 00:00:00\r\n");
    const std::string address = sheet + ",1";

    cue::install_file_hooks();
    if (GetFileAttributesA(address.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("the hooks are not in place\n");
        return 1;
    }

    const auto open_a = [](auto create, const std::string& name) {
        return [create, name] {
            CloseHandle(create(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        };
    };
    const auto attributes_a = [](auto query, const std::string& name) {
        return [query, name] { query(name.c_str()); };
    };

    std::printf("%d rounds of %d calls, median per call\n", rounds, calls_per_round);
    std::printf("%-50s %12s %12s %7s\n", "", "hooked", "real", "ratio");
    compare("GetFileAttributesA, ordinary name", attributes_a(&GetFileAttributesA, audio),
            attributes_a(cue::trampoline_GetFileAttributesA, audio));
    compare("CreateFileA + CloseHandle, ordinary name", open_a(&CreateFileA, audio),
            open_a(cue::trampoline_CreateFileA, audio));
    compare("GetFileAttributesA, track address / sheet", attributes_a(&GetFileAttributesA, address),
            attributes_a(cue::trampoline_GetFileAttributesA, sheet));
    compare("CreateFileA + CloseHandle, track address / sheet", open_a(&CreateFileA, address),
            open_a(cue::trampoline_CreateFileA, sheet));
    return 0;
}
