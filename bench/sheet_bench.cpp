// How fast CUE sheets are read and held tracks found. Natively it measures the reader
// alone; built for Windows and run under Wine it also measures find_track on a held sheet,
// with the sheet and its audio file on disk.
//
//   sheet_bench [CORPUS_FOLDER]   (default ../shared/corpus)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/cue_reader.h"

#ifdef _WIN32
#include <windows.h>

#include "plugin/sheet_cache.h"
#endif

namespace {

using clock_type = std::chrono::steady_clock;

// Gives an empty string when the file cannot be opened; main relies on this to detect a missing
// corpus.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Track n starts at n * 37 seconds, counted in CD frames of 75 to the second and 4500 to the
// minute. Track 2 is 5550 frames, written 1:14:0; numbers are not zero-padded. The FILE name has
// to match the audio file measure_find_track creates beside the sheet.
std::string synthetic_sheet(int tracks) {
    std::ostringstream sheet;
    sheet << "REM GENRE Electronic\r\nPERFORMER \"Various Artists\"\r\nTITLE \"Long Mix\"\r\n"
          << "FILE \"long mix.wav\" WAVE\r\n";
    for (int n = 1; n <= tracks; ++n) {
        const int frames = n * 75 * 37;
        sheet << "  TRACK " << n << " AUDIO\r\n    TITLE \"Track number " << n
              << "\"\r\n    PERFORMER \"Performer " << n % 17 << "\"\r\n    INDEX 01 "
              << frames / 4500 << ':' << frames / 75 % 60 << ':' << frames % 75 << "\r\n";
    }
    return sheet.str();
}

// MB/s of parse_sheet over the text.
void measure_reader(const char* name, const std::string& text) {
    // Summed over all rounds so that each parse result is used; dividing by the rounds gives the
    // tracks of one parse.
    std::size_t stored = 0;
    const auto begin = clock_type::now();
    long long bytes = 0;
    int rounds = 0;
    while (clock_type::now() - begin < std::chrono::milliseconds(500)) {
        stored += cue::parse_sheet(text, "C:\\Music\\bench.cue").tracks.size();
        bytes += static_cast<long long>(text.size());
        ++rounds;
    }
    // The clock is read again because the last parse can run past the 500 ms, and its bytes are
    // already counted.
    const double seconds = std::chrono::duration<double>(clock_type::now() - begin).count();
    std::printf("parse_sheet %-32s %8zu bytes %6zu tracks  %8.1f MB/s\n", name, text.size(),
                stored / static_cast<std::size_t>(rounds), bytes / seconds / 1e6);
}

#ifdef _WIN32
void measure_find_track(const std::string& text) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "quorvel-bench\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string sheet = folder + "bench.cue";
    // Both streams are temporaries, closed at the end of their statements, so the files are
    // complete on disk before find_track is called.
    std::ofstream(sheet, std::ios::binary) << text;
    std::ofstream(folder + "long mix.wav", std::ios::binary) << "audio";

    // Made outside the timed rounds, so the cost of a first call stays out of the figures.
    if (!cue::find_track(sheet, 1)) {
        std::printf("find_track: the sheet did not read\n");
        return;
    }
    // Rounds of calls, so that a slice of time the shared machine takes shows as spread.
    constexpr int rounds = 21;
    constexpr int calls = 100000;
    std::vector<double> per_call;
    int found = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto begin = clock_type::now();
        for (int i = 0; i < calls; ++i) {
            // Cycles through tracks 1 to 99, so the sheet passed in needs at least 99 tracks for
            // the found count to reach rounds * calls.
            found += cue::find_track(sheet, 1 + i % 99) ? 1 : 0;
        }
        const double seconds = std::chrono::duration<double>(clock_type::now() - begin).count();
        per_call.push_back(seconds * 1e6 / calls);
    }
    // The sorted order gives the lowest and highest at the ends and, as 21 is odd, the median at
    // index 10.
    std::sort(per_call.begin(), per_call.end());
    std::printf("find_track on a held sheet, the handle taken and dropped: %d of %d found, "
                "%.3f us per call, the median of %d rounds (%.3f to %.3f)\n",
                found, rounds * calls, per_call[rounds / 2], rounds, per_call.front(),
                per_call.back());
    // The files go first because RemoveDirectoryA removes only an empty folder.
    DeleteFileA(sheet.c_str());
    DeleteFileA((folder + "long mix.wav").c_str());
    RemoveDirectoryA(folder.c_str());
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const std::string corpus = argc > 1 ? argv[1] : "../shared/corpus";
    const std::string real = read_file(corpus + "/lipnitsk+libcue/t/99_tracks.cue");
    // An empty file ends the run here too, just like one that cannot be opened.
    if (real.empty()) {
        std::printf("cannot read %s/lipnitsk+libcue/t/99_tracks.cue\n", corpus.c_str());
        return 1;
    }
    measure_reader("99_tracks.cue (real, 99 tracks)", real);
    measure_reader("synthetic, 5000 tracks", synthetic_sheet(5000));
#ifdef _WIN32
    measure_find_track(synthetic_sheet(99));
#endif
    return 0;
}
