// Load on the plug-in as the player and its other plug-ins put it: for a given time, eight
// threads ask GetFileInfo and winampGetExtendedFileInfo and call the hooked CreateFileA
// and GetFileAttributesA on track addresses and ordinary names, while the stand-in player
// plays, chains and seeks on its main thread. Every answer is checked against what the
// sheet says; the handle count and the private bytes are reported at start and end.
//
//   stress_host [SECONDS]   (default 60; exit status 1 on a wrong answer or growth)
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "fixture_audio.h"
#include "player.h"
#include "player_folder.h"
#include "process_faults.h"

namespace {

constexpr int tracks = 12;

std::string sheet_text() {
    std::string text = "PERFORMER \"Load\"\r\nTITLE \"Stress\"\r\nFILE \"album.wav\" WAVE\r\n";
    for (int n = 1; n <= tracks; ++n) {
        text += "  TRACK " + std::to_string(n) + " AUDIO\r\n    TITLE \"Track " +
                std::to_string(n) + "\"\r\n    INDEX 01 00:" + std::to_string(2 * (n - 1)) +
                ":00\r\n";
    }
    return text;
}

struct usage {
    DWORD handles = 0;          // as the system counts them, where it does
    std::uintptr_t next_handle = 0;  // the value a new handle gets: it grows with leaks
    SIZE_T private_bytes = 0;
};

usage now() {
    usage u;
    GetProcessHandleCount(GetCurrentProcess(), &u.handles);
    // Wine counts no handles; the lowest free slot of the handle table tells instead.
    HANDLE probe = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    u.next_handle = reinterpret_cast<std::uintptr_t>(probe);
    CloseHandle(probe);
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                         sizeof memory);
    // Wine reports the committed private memory as the page-file usage.
    u.private_bytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    return u;
}

}  // namespace

int main(int argc, char** argv) {
    test::fail_on_any_fault();
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    host::player_folder folder;
    folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
    folder.set_setting("quorvel", "media_library", "true");
    const std::string sheet = folder.write_file("music\\album.cue", sheet_text());
    const std::string plain = folder.write_file("music\\notes.txt", "plain file");
    folder.write_file("music\\album.wav", fixture::audio_file_of_ms(2000 * tracks + 2000));

    host::player_options options;
    options.general_purpose_plugins = true;  // installs the file-function hooks
    host::player player(folder, options);
    In_Module& quorvel = player.quorvel();
    auto extended = reinterpret_cast<winampGetExtendedFileInfo_fn>(reinterpret_cast<void*>(
        GetProcAddress(player.input("in_quorvel.dll")->library, "winampGetExtendedFileInfo")));

    for (int n = 1; n <= tracks; ++n) player.playlist().push_back(sheet + "," + std::to_string(n));
    player.play(0);
    player.run_until([] { return false; }, 500);
    const usage start = now();

    std::atomic<bool> stop{false};
    std::atomic<long long> calls{0};
    std::atomic<long long> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            unsigned state = 7919u * static_cast<unsigned>(t + 1);
            while (!stop) {
                state = state * 1103515245 + 12345;
                const int n = 1 + static_cast<int>(state >> 16) % tracks;
                const std::string address = sheet + "," + std::to_string(n);
                char title[GETFILEINFO_TITLE_LENGTH] = {};
                int length = 0;
                quorvel.GetFileInfo(address.c_str(), title, &length);
                // Each track lasts 2 s; the last one to the end of the file, 4 s.
                if (std::string(title) != "Load - Track " + std::to_string(n) ||
                    length != (n == tracks ? 4000 : 2000)) {
                    ++wrong;
                }
                char value[64] = {};
                if (!extended(address.c_str(), "track", value, sizeof value) ||
                    std::atoi(value) != n) {
                    ++wrong;
                }
                // A track address behaves as its sheet; an ordinary name as itself.
                const std::string& name = state & 1 ? address : plain;
                if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) ++wrong;
                HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
                if (file == INVALID_HANDLE_VALUE) {
                    ++wrong;
                } else {
                    CloseHandle(file);
                }
                if (GetFileAttributesA((sheet + ".missing").c_str()) != INVALID_FILE_ATTRIBUTES) {
                    ++wrong;
                }
                calls += 5;
            }
        });
    }

    // The player's side: it plays on, chains at each end, and the user seeks and skips.
    const DWORD begin = GetTickCount();
    int round = 0;
    while (GetTickCount() - begin < static_cast<DWORD>(seconds) * 1000) {
        player.run_until([] { return false; }, 200);
        ++round;
        if (round % 5 == 0) quorvel.SetOutputTime(round % 1500);
        if (round % 11 == 0) player.play(round % tracks);
        if (!player.playing()) player.play(0);
    }
    stop = true;
    for (auto& thread : threads) thread.join();
    player.stop();
    player.run_until([] { return false; }, 300);
    const usage end = now();

    const long long grown = static_cast<long long>(end.private_bytes) -
                            static_cast<long long>(start.private_bytes);
    std::printf("stress: %d s, %lld calls from 8 threads, %d player rounds, %lld wrong answers\n",
                seconds, calls.load(), round, wrong.load());
    std::printf("handles: %lu at start, %lu at end (next handle value %#zx, then %#zx); "
                "private bytes: %zu at start, %zu at end\n",
                static_cast<unsigned long>(start.handles), static_cast<unsigned long>(end.handles),
                static_cast<std::size_t>(start.next_handle),
                static_cast<std::size_t>(end.next_handle),
                static_cast<std::size_t>(start.private_bytes),
                static_cast<std::size_t>(end.private_bytes));
    // A fixed bound: a few handles and 4 MiB, whatever the run's length.
    const bool bounded = end.handles <= start.handles + 16 &&
                         end.next_handle <= start.next_handle + 16 * 4 && grown < (4 << 20);
    return wrong == 0 && bounded ? 0 : 1;
}
