// Our readers side by side with the libraries users reach for, on the same input in one
// run: CUE text against libcue's parser, and the sheet embedded in a FLAC file against
// libFLAC's metadata interface (the CUESHEET block and the Vorbis comments), counting
// the bytes each reads from the file (the kernel's count for this process).
//
//   peer_bench SHEET_FOLDER FLAC_FILE...     (native; the FLAC_FILE "@pictures" is a file
//                                             made here with 30 MB of pictures around its
//                                             CUESHEET, removed afterwards)
#include <FLAC/metadata.h>
#include <libcue.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/cue_reader.h"
#include "core/flac_reader.h"
#include "tests/fixtures/flac_bytes.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes this process has read through system calls so far.
long long bytes_read_so_far() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return -1;
}

template <class Work>
double seconds_for(int rounds, Work work) {
    const auto begin = clock_type::now();
    for (int i = 0; i < rounds; ++i) work();
    return std::chrono::duration<double>(clock_type::now() - begin).count();
}

void compare_cue(const std::vector<std::string>& sheets, const char* name) {
    long long bytes = 0;
    for (const auto& sheet : sheets) bytes += static_cast<long long>(sheet.size());
    std::size_t stored = 0;
    const int rounds = std::max(1, static_cast<int>(20000000 / std::max(1LL, bytes)));
    const double ours = seconds_for(rounds, [&] {
        for (const auto& sheet : sheets) {
            stored += cue::parse_sheet(sheet, "C:\\bench\\x.cue").tracks.size();
        }
    });
    int tracks = 0;
    const double theirs = seconds_for(rounds, [&] {
        for (const auto& sheet : sheets) {
            if (Cd* cd = cue_parse_string(sheet.c_str())) {
                tracks += cd_get_ntrack(cd);
                cd_delete(cd);
            }
        }
    });
    const double mb = static_cast<double>(bytes) * rounds / 1e6;
    std::printf("CUE %-44s ours %7.1f MB/s  libcue %7.1f MB/s  ratio %5.2fx\n", name, mb / ours,
                mb / theirs, theirs / ours);
}

void compare_flac(const std::string& path) {
    const int rounds = 2000;
    std::optional<cue::flac_sheet> keep;
    long long before = bytes_read_so_far();
    const double ours = seconds_for(rounds, [&] { keep = cue::read_flac_sheet(path); });
    const long long ours_bytes = (bytes_read_so_far() - before) / rounds;

    before = bytes_read_so_far();
    std::size_t tracks = 0;
    const double theirs = seconds_for(rounds, [&] {
        FLAC__StreamMetadata* cuesheet = nullptr;
        if (FLAC__metadata_get_cuesheet(path.c_str(), &cuesheet)) {
            tracks = cuesheet->data.cue_sheet.num_tracks;
            FLAC__metadata_object_delete(cuesheet);
        }
        FLAC__StreamMetadata* tags = nullptr;
        if (FLAC__metadata_get_tags(path.c_str(), &tags)) FLAC__metadata_object_delete(tags);
    });
    const long long theirs_bytes = (bytes_read_so_far() - before) / rounds;
    std::printf("FLAC %-40s ours %7.1f us %8lld bytes  libFLAC %7.1f us %8lld bytes  "
                "ratio %5.2fx  (%zu tracks ours, %zu libFLAC with lead-out)\n",
                fs::path(path).filename().string().c_str(), ours * 1e6 / rounds, ours_bytes,
                theirs * 1e6 / rounds, theirs_bytes, theirs / ours, keep ? keep->tracks.size() : 0, tracks);
}

std::string synthetic_sheet(int tracks) {
    std::ostringstream sheet;
    sheet << "PERFORMER \"Various Artists\"\r\nTITLE \"Long Mix\"\r\nFILE \"long mix.wav\" WAVE\r\n";
    for (int n = 1; n <= tracks && n <= 99; ++n) {
        const int frames = n * 75 * 37;
        sheet << "  TRACK " << (n < 10 ? "0" : "") << n << " AUDIO\r\n    TITLE \"Track number "
              << n << "\"\r\n    PERFORMER \"Performer " << n % 17 << "\"\r\n    INDEX 01 "
              << (frames / 4500 < 10 ? "0" : "") << frames / 4500 << ':'
              << (frames / 75 % 60 < 10 ? "0" : "") << frames / 75 % 60 << ':'
              << (frames % 75 < 10 ? "0" : "") << frames % 75 << "\r\n";
    }
    return sheet.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: peer_bench SHEET_FOLDER FLAC_FILE...\n");
        return 2;
    }
    std::freopen("/dev/null", "w", stderr);  // libcue reports every syntax error there
    std::vector<std::string> parsed_by_both;
    for (const auto& entry : fs::recursive_directory_iterator(argv[1])) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (!entry.is_regular_file() || extension != ".cue") continue;
        std::string text = read_file(entry.path());
        // Only sheets libcue accepts: a rejected sheet costs it less than reading it.
        if (Cd* cd = cue_parse_string(text.c_str())) {
            cd_delete(cd);
            parsed_by_both.push_back(std::move(text));
        }
    }
    compare_cue(parsed_by_both, ("every sheet both read (" + std::to_string(parsed_by_both.size()) +
                                 ")").c_str());
    compare_cue({synthetic_sheet(99)}, "a 99-track single-file sheet");
    for (int a = 2; a < argc; ++a) {
        if (std::string(argv[a]) != "@pictures") {
            compare_flac(argv[a]);
            continue;
        }
        const std::string pictures = (fs::temp_directory_path() / "quorvel-pictures.flac").string();
        fixture::write_pieces(pictures, fixture::flac_with_large_pictures());
        compare_flac(pictures);
        fs::remove(pictures);
    }
    return 0;
}
