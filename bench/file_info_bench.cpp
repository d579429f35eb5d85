// What the player's playlist costs: GetFileInfo for 10,000 track addresses over 1,000
// sheets of ten tracks (one in ten a FLAC file with its own sheet, each CUE sheet with an
// audio file of its own), asked of the DLL as built, loaded by the stand-in player under
// Wine. Each order starts on sheets not read before: the first pass reads every sheet,
// the later ones must answer from the cache. Every answer is checked against the sheet.
// The private bytes are taken before the first pass and after the last. A first reading
// opens files, and under Wine every open and close is a call to its server process, whose
// round trip depends on the machine: it is measured in the same run.
//
//   file_info_bench [LATER_PASSES]   (default 10)
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fixture_audio.h"
#include "flac_bytes.h"
#include "player.h"
#include "player_folder.h"
#include "plugin/sheet_cache.h"  // the bound it prints

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int sheets = 1000;
constexpr int tracks = 10;
constexpr int seconds_per_track = 13;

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
    std::string address;
    std::string title;
};

// The sheets of one order, in a folder of their own so that none was read before, and the
// files a first reading of each opens: the sheet, and a CUE sheet's audio file.
struct collection {
    std::vector<entry> playlist;
    std::map<std::string, std::vector<std::string>> files;  // by sheet path
};

collection write_collection(const host::player_folder& folder, const std::string& name) {
    collection written;
    std::vector<entry>& entries = written.playlist;
    for (int s = 0; s < sheets; ++s) {
        const std::string base = "music\\" + name + "\\" + std::to_string(s);
        std::string path;
        if (s % 10 == 9) {
            path = folder.write_file(base + ".flac", flac_sheet(s));
        } else {
            path = folder.write_file(base + ".cue", cue_sheet(s));
            written.files[path].push_back(
                folder.write_file("music\\" + name + "\\audio " + std::to_string(s) + ".wav",
                                  fixture::audio_file_of_ms(tracks * seconds_per_track * 1000)));
        }
        written.files[path].insert(written.files[path].begin(), path);
        for (int n = 1; n <= tracks; ++n) {
            entries.push_back({path + "," + std::to_string(n), "Performer " + std::to_string(s) +
                                                                   " - Track " + std::to_string(n)});
        }
    }
    return written;
}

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

std::size_t private_bytes() {
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                         sizeof memory);
    // Wine reports the committed private memory as the page-file usage.
    return memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
}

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

// The files the first pass opens, in the order it opens them.
std::vector<std::string> first_reading_files(const collection& written,
                                             const std::vector<entry>& playlist) {
    std::vector<std::string> files;
    std::set<std::string> seen;
    for (const entry& e : playlist) {
        const std::string sheet = e.address.substr(0, e.address.rfind(','));
        if (!seen.insert(sheet).second) continue;
        const std::vector<std::string>& opened = written.files.at(sheet);
        files.insert(files.end(), opened.begin(), opened.end());
    }
    return files;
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

}  // namespace

int main(int argc, char** argv) {
    const int later_passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    host::player_folder folder;
    folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
    const char* orders[] = {"album", "shuffled", "round-robin"};
    std::vector<std::vector<entry>> playlists;
    std::vector<std::vector<std::string>> files;
    for (const char* order : orders) {
        const collection written = write_collection(folder, order);
        playlists.push_back(in_order(written.playlist, order));
        files.push_back(first_reading_files(written, playlists.back()));
    }

    host::player player(folder);
    In_Module& quorvel = player.quorvel();
    In_Module* decoder = player.input_for("audio.wav");
    if (!decoder) {
        std::printf("no input plug-in plays the audio files\n");
        return 1;
    }
    std::printf("GetFileInfo, %d entries over %d sheets of %d tracks (one in ten FLAC), "
                "%d later passes; cache bound %.1f MB\n",
                sheets * tracks, sheets, tracks, later_passes, cue::sheet_cache_bytes / 1048576.0);
    std::printf("a call answered by the Wine server (an event made, then closed): %.1f µs, the "
                "median of 1000\n\n", server_call_us());
    std::printf("| order | first pass, µs an entry | its files opened and read alone, µs an entry "
                "| the same, the decoder asked the audio lengths | later passes, µs an entry: "
                "median (lowest to highest) | wrong answers or unread files | "
                "private bytes grown |\n"
                "|---|---:|---:|---:|---:|---:|---:|\n");
    int failures = 0;
    for (std::size_t o = 0; o < std::size(orders); ++o) {
        const std::size_t before = private_bytes();
        int wrong = 0;
        const double first = pass_us(quorvel, playlists[o], wrong);
        std::vector<double> later;
        for (int pass = 0; pass < later_passes; ++pass) {
            later.push_back(pass_us(quorvel, playlists[o], wrong));
        }
        const std::size_t after = private_bytes();
        const double file_work = file_work_us(files[o], nullptr, wrong);
        const double with_decoder = file_work_us(files[o], decoder, wrong);
        std::vector<double> sorted = later;
        std::sort(sorted.begin(), sorted.end());
        std::printf("| %s | %.2f | %.2f | %.2f | %.3f (%.3f to %.3f) | %d | %.2f MB (%.2f to "
                    "%.2f MB) |\n",
                    orders[o], first, file_work, with_decoder, sorted[sorted.size() / 2],
                    sorted.front(),
                    sorted.back(),
                    wrong, (static_cast<double>(after) - static_cast<double>(before)) / 1048576,
                    static_cast<double>(before) / 1048576, static_cast<double>(after) / 1048576);
        failures += wrong;
    }
    return failures == 0 ? 0 : 1;
}
