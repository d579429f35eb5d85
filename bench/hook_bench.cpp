// What the file-function hooks add to every file call of the player, in nanoseconds a
// call: the patched function against the real one (its trampoline), in rounds of the same
// run under Wine where the two take turns call by call. Each round gives the difference of
// the two means; the line shows the median of the rounds and their spread.
//
// The first line is the hook's own cost measured directly: a name the real function
// refuses at once (it holds a wildcard), so that a call costs well under a microsecond and
// the file system's noise does not cover what the hook adds. The lines after it are real
// calls on a file: ordinary names cost the replacement a scan of the name; track addresses
// also a copy of the sheet path and a look at whether the address is a file of its own.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/round_figures.h"
#include "player_folder.h"
#include "plugin/file_redirection.h"
#include "plugin/hook_installers.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int rounds = 41;

using bench::median;

// Calls alternate, so that both sides see the same moments of the machine.
template <class Hooked, class Real>
void compare(const char* what, int calls_per_round, Hooked hooked, Real real) {
    std::vector<double> hooked_ns, real_ns, own_ns;
    for (int round = 0; round < rounds; ++round) {
        std::chrono::duration<double, std::nano> h{0}, r{0};
        for (int i = 0; i < calls_per_round; ++i) {
            const auto a = clock_type::now();
            hooked();
            const auto b = clock_type::now();
            real();
            const auto c = clock_type::now();
            h += b - a;
            r += c - b;
        }
        hooked_ns.push_back(h.count() / calls_per_round);
        real_ns.push_back(r.count() / calls_per_round);
        own_ns.push_back(hooked_ns.back() - real_ns.back());
    }
    std::sort(own_ns.begin(), own_ns.end());
    std::printf("| %s | %.0f | %.0f | %.0f (%.0f to %.0f) |\n", what, median(hooked_ns),
                median(real_ns), median(own_ns), own_ns.front(), own_ns.back());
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

    // As long as a name in a music folder, and refused at once for its wildcard.
    const std::string refused = folder.root() + "music\\Some Performer\\Some Album\\01 Opening?.mp3";
    std::printf("%d rounds, ns per call: median of the rounds (the hook's own: lowest to highest)\n\n",
                rounds);
    std::printf("| call | hooked ns | real ns | the hook's own ns |\n|---|---:|---:|---:|\n");
    compare("GetFileAttributesA, a name refused at once", 20000,
            attributes_a(&GetFileAttributesA, refused),
            attributes_a(cue::trampoline_GetFileAttributesA, refused));
    compare("GetFileAttributesA, ordinary name", 1000, attributes_a(&GetFileAttributesA, audio),
            attributes_a(cue::trampoline_GetFileAttributesA, audio));
    compare("CreateFileA + CloseHandle, ordinary name", 200, open_a(&CreateFileA, audio),
            open_a(cue::trampoline_CreateFileA, audio));
    compare("GetFileAttributesA, track address / sheet", 500,
            attributes_a(&GetFileAttributesA, address),
            attributes_a(cue::trampoline_GetFileAttributesA, sheet));
    compare("CreateFileA + CloseHandle, track address / sheet", 200, open_a(&CreateFileA, address),
            open_a(cue::trampoline_CreateFileA, sheet));
    return 0;
}
