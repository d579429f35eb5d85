// What the player's playlist costs: GetFileInfo for 10,000 track addresses over 1,000
// sheets of ten tracks (one in ten a FLAC file with its own sheet, each CUE sheet with an
// audio file of its own), asked of the DLL as built, loaded by the stand-in player under
// Wine, in three orders. Every answer is checked against the sheet.
//
// The first pass of each order runs in rounds. In each round three sides do the same
// work, each over 1,000 sheets of its own that the process never opened, written just
// before the round: the DLL's first pass; the files a first reading opens, opened and read
// by the benchmark alone (what any reader pays the system); and the same with the decoder
// asked each audio file's length instead, as a first reading does. The side going first
// rotates from round to round, so none meets the machine's caches better placed than the
// others. Each cell is the median of the rounds with the lowest and the highest; the DLL's
// own share is its first pass minus the decoder side, round by round.
//
// Every sheet and audio path is new to the process: Wine, the decoder and the DLL know a
// file by its name, so a path never opened costs a first lookup, a first open and a first
// reading whatever its bytes. The audio files (520 KB each) are hard links of three files
// written once, one a side, so that a run writes a few MB instead of tens of GB; a
// round's files are removed while the next round's are written, and the last round's at
// the end, so that a run leaves nothing behind. The later passes (median and spread) ask
// the collection of the order's last DLL round again, from the cache, at once; the checked
// passes ask it as many times as there are rounds, each after the cache's trust has run
// out (as a playlist shown again a while later does), so that every sheet's file and its
// measured audio file are looked at again, on the DLL's checking thread, while the pass is
// answered from the cache; and as many times again, each after the grace within which the
// cache checks behind its answers ran out, so that the pass makes every look itself.
//
// The private bytes are taken before the first round, after the first round of the first
// order (1,000 sheets cached), and at the end (the cache at its bound). A first reading
// opens files, and under Wine every open and close is a call to its server process, whose
// round trip depends on the machine: it is measured in the same run.
//
//   file_info_bench [ROUNDS [LATER_PASSES]]   (defaults 15, at least 15, and 10)
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/round_figures.h"
#include "fixture_audio.h"
#include "flac_bytes.h"
#include "player.h"
#include "player_folder.h"
#include "plugin/sheet_cache.h"  // the bound, the trust and the grace it prints

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int sheets = 1000;
constexpr int tracks = 10;
constexpr int seconds_per_track = 13;

bool is_flac(int sheet) { return sheet % 10 == 9; }

std::string cue_sheet(int sheet) {
    std::string text = "PERFORMER \"Performer " + std::to_string(sheet) +
                       "\"\r\nTITLE \"Album " + std::to_string(sheet) + "\"\r\nFILE \"audio " +
                       std::to_string(sheet) + ".wav\" WAVE\r\n";
    for (int n = 1; n <= tracks; ++n) {
        const int seconds = (n - 1) * seconds_per_track;
        text += "  TRACK " + std::to_string(n) + " AUDIO\r\n    TITLE \"Track " +
                std::to_string(n) + "\"\r\n    INDEX 01 " + std::to_string(seconds / 60) + ":" +
                std::to_string(seconds % 60) + ":00\r\n";
    }
    return text;
}

std::string flac_sheet(int sheet) {
    using namespace fixture;
    constexpr std::uint64_t rate = 44100;
    std::vector<flac_track> cue;
    std::vector<std::string> comments = {"ARTIST=Performer " + std::to_string(sheet),
                                         "ALBUM=Album " + std::to_string(sheet)};
    for (int n = 1; n <= tracks; ++n) {
        cue.push_back({rate * seconds_per_track * static_cast<unsigned>(n - 1),
                       static_cast<std::uint8_t>(n), {{0, 1}}});
        comments.push_back("TITLE" + std::to_string(n) + "=Track " + std::to_string(n));
    }
    const std::uint64_t total = rate * seconds_per_track * tracks;
    cue.push_back({total, 170, {}});
    return "fLaC" + flac_block(flac_streaminfo, flac_streaminfo_body(rate, total)) +
           flac_block(flac_cuesheet, flac_cuesheet_body(cue)) +
           flac_block(flac_vorbis_comment, flac_comment_body(comments), true);
}

struct entry {
    int sheet;
    std::string address;
    std::string title;
};

// One side's sheets of one round, in a folder of its own.
struct collection {
    std::vector<entry> playlist;
    // Every file of the folder, in the order a first reading of the playlist opens them:
    // the sheet, then a CUE sheet's audio file.
    std::vector<std::string> files;
};

std::vector<entry> in_order(std::vector<entry> album, const std::string& order) {
    if (order == "shuffled") {
        std::mt19937 random(15);
        std::shuffle(album.begin(), album.end(), random);
    } else if (order == "round-robin") {
        std::vector<entry> turns;
        for (int n = 0; n < tracks; ++n) {
            for (int s = 0; s < sheets; ++s) turns.push_back(album[s * tracks + n]);
        }
        return turns;
    }
    return album;
}

// A collection's sheets lie in folders of a hundred: Wine looks a name that does not exist
// yet up by reading its whole folder, and in one folder of 1,900 files writing a round takes
// half as long again.
constexpr int sheets_a_folder = 100;

std::string group_folder(const std::string& folder, int sheet) {
    return folder + std::to_string(sheet / sheets_a_folder) + "\\";
}

std::string sheet_path(const std::string& folder, int sheet) {
    return group_folder(folder, sheet) + std::to_string(sheet) +
           (is_flac(sheet) ? ".flac" : ".cue");
}

std::string audio_path(const std::string& folder, int sheet) {
    return group_folder(folder, sheet) + "audio " + std::to_string(sheet) + ".wav";
}

collection plan_collection(const std::string& folder, const std::string& order) {
    collection planned;
    std::vector<entry> album;
    for (int s = 0; s < sheets; ++s) {
        const std::string path = sheet_path(folder, s);
        for (int n = 1; n <= tracks; ++n) {
            album.push_back({s, path + "," + std::to_string(n),
                             "Performer " + std::to_string(s) + " - Track " + std::to_string(n)});
        }
    }
    planned.playlist = in_order(std::move(album), order);
    std::vector<bool> seen(sheets);
    for (const entry& e : planned.playlist) {
        if (seen[e.sheet]) continue;
        seen[e.sheet] = true;
        planned.files.push_back(sheet_path(folder, e.sheet));
        if (!is_flac(e.sheet)) planned.files.push_back(audio_path(folder, e.sheet));
    }
    return planned;
}

// Runs the jobs on a few threads: writing and removing files wait mostly on the Wine
// server's round trips, which overlap when several threads ask.
void run_jobs(const std::vector<std::function<void()>>& jobs) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (std::size_t j = next++; j < jobs.size(); j = next++) jobs[j]();
        });
    }
    for (std::thread& worker : workers) worker.join();
}

bool write_bytes(const std::string& path, const std::string& bytes) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                 nullptr) &&
                       written == bytes.size();
    return CloseHandle(file) && whole;
}

// Makes a collection's folders, and adds the jobs that write its sheets and link its audio
// files to `audio`, a folder's sheets a job.
void add_writing(const std::string& folder, const std::vector<std::string>& sheet_bytes,
                 const std::string& audio, std::atomic<int>& failed,
                 std::vector<std::function<void()>>& jobs) {
    if (!CreateDirectoryA(folder.c_str(), nullptr)) ++failed;
    for (int first = 0; first < sheets; first += sheets_a_folder) {
        if (!CreateDirectoryA(group_folder(folder, first).c_str(), nullptr)) ++failed;
        jobs.push_back([folder, &sheet_bytes, &audio, &failed, first] {
            for (int s = first; s < first + sheets_a_folder; ++s) {
                if (!write_bytes(sheet_path(folder, s), sheet_bytes[s])) ++failed;
                if (!is_flac(s) &&
                    !CreateHardLinkA(audio_path(folder, s).c_str(), audio.c_str(), nullptr)) {
                    ++failed;
                }
            }
        });
    }
}

// The jobs that remove what add_writing wrote but the folders, a folder's files a job.
void add_removal(const std::string& folder, std::atomic<int>& failed,
                 std::vector<std::function<void()>>& jobs) {
    for (int first = 0; first < sheets; first += sheets_a_folder) {
        jobs.push_back([folder, &failed, first] {
            for (int s = first; s < first + sheets_a_folder; ++s) {
                if (!DeleteFileA(sheet_path(folder, s).c_str())) ++failed;
                if (!is_flac(s) && !DeleteFileA(audio_path(folder, s).c_str())) ++failed;
            }
        });
    }
}

void remove_folders(const std::string& folder, std::atomic<int>& failed) {
    for (int first = 0; first < sheets; first += sheets_a_folder) {
        if (!RemoveDirectoryA(group_folder(folder, first).c_str())) ++failed;
    }
    if (!RemoveDirectoryA(folder.c_str())) ++failed;
}

std::size_t private_bytes() {
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                         sizeof memory);
    // Wine reports the committed private memory as the page-file usage.
    return memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
}

double megabytes(std::size_t bytes) { return static_cast<double>(bytes) / 1048576; }

// Microseconds per entry of one pass; counts the answers that were not the sheet's.
double pass_us(In_Module& quorvel, const std::vector<entry>& playlist, int& wrong) {
    char title[GETFILEINFO_TITLE_LENGTH];
    const auto begin = clock_type::now();
    for (const entry& e : playlist) {
        int length = -2;
        title[0] = '\0';
        quorvel.GetFileInfo(e.address.c_str(), title, &length);
        if (length != seconds_per_track * 1000 || e.title != title) ++wrong;
    }
    const std::chrono::duration<double, std::micro> spent = clock_type::now() - begin;
    return spent.count() / static_cast<double>(playlist.size());
}

// Microseconds a call that the Wine server answers takes here (under Windows, the kernel):
// an event made and closed, the median of the pairs, halved.
double server_call_us() {
    std::vector<double> pairs;
    for (int i = 0; i < 1000; ++i) {
        const auto begin = clock_type::now();
        CloseHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const std::chrono::duration<double, std::micro> spent = clock_type::now() - begin;
        pairs.push_back(spent.count() / 2);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs[pairs.size() / 2];
}

// Microseconds per entry that opening, reading (up to 4 KB) and closing the files of a first
// reading takes by itself: what the system asks of any reader, before the DLL's own work.
// Given the decoder, it is asked each audio file's length instead, as a first reading does.
// Counts the files that could not be read, or whose length was not the sheet's.
double file_work_us(const std::vector<std::string>& files, In_Module* decoder, int& failed) {
    std::vector<char> bytes(4096);
    char title[GETFILEINFO_TITLE_LENGTH];
    const auto begin = clock_type::now();
    for (const std::string& path : files) {
        if (decoder && path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0) {
            int length = -1;
            decoder->GetFileInfo(path.c_str(), title, &length);
            if (length != tracks * seconds_per_track * 1000) ++failed;
            continue;
        }
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            ++failed;
            continue;
        }
        DWORD got = 0;
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
            got == 0) {
            ++failed;
        }
        CloseHandle(file);
    }
    const std::chrono::duration<double, std::micro> spent = clock_type::now() - begin;
    return spent.count() / (sheets * tracks);
}

// "median (lowest to highest)" of the samples.
std::string spread(const std::vector<double>& samples) {
    const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.2f (%.2f to %.2f)", bench::median(samples), *lowest,
                  *highest);
    return text;
}

enum side { quorvel_side, files_side, decoder_side, side_count };
const char* const side_names[side_count] = {"quorvel", "files", "decoder"};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(15, std::atoi(argv[1])) : 15;
    const int later_passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    host::player_folder folder;
    folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
    std::string audio[side_count];
    for (int s = 0; s < side_count; ++s) {
        audio[s] = folder.write_file(std::string("music\\") + side_names[s] + ".wav",
                                     fixture::audio_file_of_ms(tracks * seconds_per_track * 1000));
    }
    std::vector<std::string> sheet_bytes;
    for (int s = 0; s < sheets; ++s) {
        sheet_bytes.push_back(is_flac(s) ? flac_sheet(s) : cue_sheet(s));
    }

    host::player player(folder);
    In_Module& quorvel = player.quorvel();
    In_Module* decoder = player.input_for("audio.wav");
    if (!decoder) {
        std::printf("no input plug-in plays the audio files\n");
        return 1;
    }
    std::printf("GetFileInfo, %d entries over %d sheets of %d tracks (one in ten FLAC); first "
                "passes in %d rounds, each side on sheets of its own never read, the side "
                "going first rotating; %d later passes; cache bound %.1f MB\n",
                sheets * tracks, sheets, tracks, rounds, later_passes,
                megabytes(cue::sheet_cache_bytes));
    std::printf("a call answered by the Wine server (an event made, then closed): %.1f µs, the "
                "median of 1000\n\n", server_call_us());
    std::printf("µs an entry; each cell: the median of the rounds (the lowest to the highest)\n\n"
                "| order | first pass | its files opened and read alone | the same, the decoder "
                "asked the audio lengths | the DLL's own: first pass minus the decoder's | later "
                "passes | later passes, each after the trust of %.1f s ran out | later passes, "
                "each after the grace of %.1f s ran out | wrong answers or unread files |\n"
                "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n",
                cue::sheet_trusted_ms / 1000.0, cue::sheet_grace_ms / 1000.0);
    const char* orders[] = {"album", "shuffled", "round-robin"};
    std::size_t before = 0;
    std::size_t first_cached = 0;
    int failures = 0;
    std::atomic<int> not_written{0};
    std::vector<std::string> previous;  // the folders of the round before
    std::vector<collection> current;
    // Writes the round's folders, if any, while the previous round's go.
    const auto write_and_remove = [&](const std::vector<std::string>& folders) {
        std::vector<std::function<void()>> jobs;
        for (std::size_t s = 0; s < folders.size(); ++s) {
            add_writing(folders[s], sheet_bytes, audio[s], not_written, jobs);
        }
        for (const std::string& done : previous) add_removal(done, not_written, jobs);
        run_jobs(jobs);
        for (const std::string& done : previous) remove_folders(done, not_written);
        previous = folders;
    };
    for (const char* order : orders) {
        std::vector<double> times[side_count];
        std::vector<double> own;
        int wrong = 0;
        for (int round = 0; round < rounds; ++round) {
            current.clear();
            std::vector<std::string> folders;
            for (int s = 0; s < side_count; ++s) {
                folders.push_back(folder.root() + "music\\" + order + " " +
                                  std::to_string(round) + " " + side_names[s] + "\\");
                current.push_back(plan_collection(folders.back(), order));
            }
            write_and_remove(folders);
            if (not_written) {
                std::printf("cannot write or remove %d files\n", not_written.load());
                return 1;
            }
            if (!before) before = private_bytes();
            double time[side_count] = {};
            for (int k = 0; k < side_count; ++k) {
                const int s = (round + k) % side_count;
                if (s == quorvel_side) time[s] = pass_us(quorvel, current[s].playlist, wrong);
                if (s == files_side) time[s] = file_work_us(current[s].files, nullptr, wrong);
                if (s == decoder_side) time[s] = file_work_us(current[s].files, decoder, wrong);
            }
            for (int s = 0; s < side_count; ++s) times[s].push_back(time[s]);
            own.push_back(time[quorvel_side] - time[decoder_side]);
            if (!first_cached) first_cached = private_bytes();
        }
        std::vector<double> later;
        for (int pass = 0; pass < later_passes; ++pass) {
            later.push_back(pass_us(quorvel, current[quorvel_side].playlist, wrong));
        }
        // Past the trust by more than the checks of the pass before took to be made, so
        // that every sheet is checked again; then past the grace, so that every look-up
        // makes its look first.
        const auto after_pauses = [&](std::uint64_t pause_ms) {
            std::vector<double> passes;
            for (int pass = 0; pass < rounds; ++pass) {
                Sleep(static_cast<DWORD>(pause_ms) + 250);
                passes.push_back(pass_us(quorvel, current[quorvel_side].playlist, wrong));
            }
            return passes;
        };
        // One pass first, untimed, that has every sheet checked: each is then found
        // unchanged well within the grace when the timed passes begin.
        Sleep(static_cast<DWORD>(cue::sheet_trusted_ms) + 250);
        pass_us(quorvel, current[quorvel_side].playlist, wrong);
        const std::vector<double> checked = after_pauses(cue::sheet_trusted_ms);
        const std::vector<double> paused = after_pauses(cue::sheet_grace_ms);
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %d |\n", order,
                    spread(times[quorvel_side]).c_str(), spread(times[files_side]).c_str(),
                    spread(times[decoder_side]).c_str(), spread(own).c_str(),
                    spread(later).c_str(), spread(checked).c_str(), spread(paused).c_str(),
                    wrong);
        failures += wrong;
    }
    const std::size_t end = private_bytes();
    write_and_remove({});
    const int sheets_read = static_cast<int>(std::size(orders)) * rounds * sheets;
    std::printf("\n| private bytes | MB | grown, MB |\n|---|---:|---:|\n"
                "| before the first round | %.2f | |\n"
                "| after the first %s round: %d sheets cached | %.2f | %.2f |\n"
                "| at the end: %d sheets read, the cache at its bound | %.2f | %.2f |\n",
                megabytes(before), orders[0], sheets, megabytes(first_cached),
                megabytes(first_cached) - megabytes(before), sheets_read, megabytes(end),
                megabytes(end) - megabytes(before));
    if (not_written) std::printf("cannot write or remove %d files\n", not_written.load());
    return failures == 0 && not_written == 0 ? 0 : 1;
}
