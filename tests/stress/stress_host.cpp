// Load on the plug-in as the player and its other plug-ins put it: for a given time, eight
// threads ask GetFileInfo and winampGetExtendedFileInfo and call the hooked CreateFileA
// and GetFileAttributesA on track addresses and ordinary names, while the stand-in player
// plays, chains and seeks on its main thread. Every answer is checked against what the
// sheet says; the handle count and the private bytes are reported at start and end.
//
// Then the user changes options while eight threads ask titles: in each round of the
// preferences dialog, worked as a user works it, the title pattern and the module chosen
// for MP3 files change and OK is pressed; every title must be what one of the patterns
// makes of a track, every length what one of the choices gives.
//
//   stress_host [SECONDS] [ROUNDS]
//   SECONDS: of each part, default 60; ROUNDS: dialog rounds, default as many as SECONDS
//   allow. Exit status 1 on a wrong answer or growth.
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dialog_driver.h"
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

// Pasted in turn: a short pattern and a long one, so that a reader caught in the middle of
// an assignment would see pieces of both.
const std::string long_tail(170, '.');
const std::string patterns[] = {"%title%", "%artist% ~ %title% ~ " + long_tail};

// What each pattern (and the default, in force before the first round) makes of the
// sheet's tracks.
std::vector<std::string> pattern_results() {
    std::vector<std::string> results;
    for (int n = 1; n <= tracks; ++n) {
        const std::string title = "Track " + std::to_string(n);
        results.push_back("Load - " + title);
        results.push_back(title);
        results.push_back("Load ~ " + title + " ~ " + long_tail);
    }
    return results;
}

bool is_one_of(const std::string& answer, const std::vector<std::string>& results) {
    for (const std::string& result : results) {
        if (answer == result) return true;
    }
    return false;
}

enum dialog_control : int { tab_control = 101, ok_button = 103 };
enum general_page_control : int { title_edit = 103 };
enum file_types_page_control : int { extension_list = 101, module_list = 102 };

// One round of the dialog: the pattern pasted on the general page, the MP3 module (entry 0
// is "None") picked on the file types page, then OK.
bool change_options(In_Module& quorvel, HWND main, const std::string& pattern,
                    int module_entry) {
    bool picked = false;
    const bool shown = host::drive_modal(
        [&] { quorvel.Config(main); }, {tab_control, "SysTabControl32"}, [&](HWND dialog) {
            host::set_text(host::page_of(dialog), title_edit, pattern);
            host::select_tab(dialog, tab_control, 1);
            HWND page = host::page_of(dialog);
            const std::vector<std::string> extensions = host::list_entries(page, extension_list);
            for (std::size_t i = 0; i < extensions.size(); ++i) {
                if (extensions[i] != "MP3") continue;
                host::select_list_entry(page, extension_list, static_cast<int>(i));
                host::select_list_entry(page, module_list, module_entry);
                picked = host::list_selection(page, module_list) == module_entry;
            }
            host::click(dialog, ok_button);
        });
    return shown && picked;
}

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
    const int rounds_asked = argc > 2 ? std::atoi(argv[2]) : 0;
    host::player_folder folder;
    folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
    // The only module for MP3 files, which the dialog rounds choose and drop in turn.
    folder.add_plugin("fixture_any_decoder.dll", "in_any.dll");
    folder.set_setting("plugins", "WAV", "IN_FIXTURE.DLL");
    folder.set_setting("quorvel", "media_library", "true");
    const std::string sheet = folder.write_file("music\\album.cue", sheet_text());
    const std::string plain = folder.write_file("music\\notes.txt", "plain file");
    folder.write_file("music\\album.wav", fixture::audio_file_of_ms(2000 * tracks + 2000));
    const std::string other = folder.write_file(
        "music\\other.cue",
        "PERFORMER \"Other\"\r\nTITLE \"Second\"\r\nFILE \"other.mp3\" WAVE\r\n"
        "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    constexpr int other_ms = 3000;
    folder.write_file("music\\other.mp3", fixture::audio_file_of_ms(other_ms));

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
    // Wine's GetProcessHandleCount says 0 whatever is open: its count is left out there.
    if (start.handles || end.handles) {
        std::printf("handles: %lu at start, %lu at end; ", static_cast<unsigned long>(start.handles),
                    static_cast<unsigned long>(end.handles));
    }
    std::printf("next handle value: %#zx at start, %#zx at end; "
                "private bytes: %zu at start, %zu at end\n",
                static_cast<std::size_t>(start.next_handle),
                static_cast<std::size_t>(end.next_handle),
                static_cast<std::size_t>(start.private_bytes),
                static_cast<std::size_t>(end.private_bytes));
    // A fixed bound: a few handles and 4 MiB, whatever the run's length.
    const bool bounded = end.handles <= start.handles + 16 &&
                         end.next_handle <= start.next_handle + 16 * 4 && grown < (4 << 20);

    // The user's side: rounds of the dialog while the player plays on.
    const std::vector<std::string> titles = pattern_results();
    std::atomic<long long> titles_asked{0};
    std::atomic<long long> wrong_titles{0};
    stop = false;
    threads.clear();
    // Six threads ask the playing entry's title; two ask whole sheets' lengths, which the
    // modules chosen for their audio read from the files.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            while (!stop) {
                char title[GETFILEINFO_TITLE_LENGTH] = {};
                int length = 0;
                if (t < 6) {
                    quorvel.GetFileInfo("", title, &length);
                    if (!is_one_of(title, titles) || (length != 2000 && length != 4000)) {
                        ++wrong_titles;
                    }
                    ++titles_asked;
                    continue;
                }
                // The MP3 choice changes from round to round; the WAV one holds throughout.
                quorvel.GetFileInfo(other.c_str(), title, &length);
                if (std::string(title) != "Other - Second" ||
                    (length != other_ms && length != -1)) {
                    ++wrong_titles;
                }
                quorvel.GetFileInfo(sheet.c_str(), title, &length);
                if (std::string(title) != "Load - Stress" || length != 2000 * tracks + 2000) {
                    ++wrong_titles;
                }
                titles_asked += 2;
            }
        });
    }
    player.play(0);
    int rounds = 0;
    int rounds_not_seen = 0;
    const DWORD options_begin = GetTickCount();
    while (rounds_asked > 0 ? rounds < rounds_asked
                            : GetTickCount() - options_begin < static_cast<DWORD>(seconds) * 1000) {
        const int choice = rounds % 2;
        const std::string& pattern = patterns[rounds % 2];
        const bool changed = change_options(quorvel, player.main_window(), pattern, choice);
        ++rounds;
        // Each change is in force once OK returns: the title follows the pattern, the
        // length the choice (none: unknown).
        char title[GETFILEINFO_TITLE_LENGTH] = {};
        int length = 0;
        quorvel.GetFileInfo("", title, &length);
        const std::string seen = title;
        const bool pattern_seen = choice == 0 ? seen.rfind("Track ", 0) == 0
                                              : seen.rfind("Load ~ Track ", 0) == 0;
        quorvel.GetFileInfo(other.c_str(), title, &length);
        if (!changed || !pattern_seen || length != (choice == 0 ? -1 : other_ms)) {
            ++rounds_not_seen;
        }
        if (!player.playing()) player.play(0);
    }
    stop = true;
    for (auto& thread : threads) thread.join();
    player.stop();
    std::printf("options: %d dialog rounds in %lu ms (title pattern and MP3 module changed in "
                "each), %d not in force after OK; %lld titles asked from 8 threads, %lld wrong\n",
                rounds, static_cast<unsigned long>(GetTickCount() - options_begin),
                rounds_not_seen, titles_asked.load(), wrong_titles.load());
    const bool options_right = rounds > 0 && rounds_not_seen == 0 && wrong_titles == 0;
    return wrong == 0 && bounded && options_right ? 0 : 1;
}
