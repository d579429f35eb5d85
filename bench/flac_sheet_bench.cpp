// How much of a FLAC file read_flac_sheet reads and how long one read takes, open and
// close included: under Windows through the DLL's own source, natively through stdio. Without a file it builds one with 30 MiB of pictures around the
// CUESHEET, in the temporary folder, and removes it afterwards; then it times files whose
// sheet is a CUE text kept in a CUESHEET= tag, of 10,000 to 80,000 tracks, where the time
// per track should stay flat.
//
//   flac_sheet_bench [FLAC_FILE [READS]]   (default: the built file, 2000 reads)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/flac_reader.h"
#include "tests/fixtures/flac_bytes.h"
#ifdef _WIN32
#include "platform/handle_source.h"
#endif

namespace {

#ifdef _WIN32
using reading_source = cue::handle_source;
#else
using reading_source = cue::file_source;
#endif

std::string tag_sheet_flac(int tracks) {
    std::ostringstream text;
    text << "CUESHEET=PERFORMER \"Various\"\nTITLE \"Long Mix\"\nFILE \"mix.flac\" WAVE\n";
    for (int n = 1; n <= tracks; ++n) {
        const int frames = n * 75 * 2;
        text << "  TRACK " << n << " AUDIO\n    TITLE \"Track " << n << "\"\n    INDEX 01 "
             << frames / 4500 << ':' << frames / 75 % 60 << ':' << frames % 75 << '\n';
    }
    const std::uint64_t samples = 44100ull * 2 * (static_cast<unsigned>(tracks) + 1);
    return "fLaC" +
           fixture::flac_block(fixture::flac_streaminfo,
                               fixture::flac_streaminfo_body(44100, samples)) +
           fixture::flac_block(fixture::flac_vorbis_comment,
                               fixture::flac_comment_body({text.str()}), true);
}

void measure_tag_sheets(const std::string& folder) {
    const std::string path = folder + "/quorvel-tag-sheet-bench.flac";
    for (const int tracks : {10000, 20000, 40000, 80000}) {
        fixture::write_bytes(path, tag_sheet_flac(tracks));
        const int reads = 3;
        std::size_t placed = 0;
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < reads; ++i) {
            const std::optional<cue::flac_sheet> s = cue::read_flac_sheet(path);
            placed = s ? s->tracks.size() : 0;
        }
        const std::chrono::duration<double, std::milli> spent =
            std::chrono::steady_clock::now() - begin;
        std::printf("tag sheet of %5d tracks: %8.1f ms per read, %.2f us per track (%zu placed)\n",
                    tracks, spent.count() / reads, spent.count() * 1000 / reads / tracks,
                    placed);
    }
    std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 ? argv[1] : "";
    const long reads = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 2000;
    const bool built = path.empty();
    if (built) {
        const char* temp = std::getenv("TEMP");
        if (temp == nullptr) temp = std::getenv("TMPDIR");
        path = std::string(temp != nullptr ? temp : ".") + "/quorvel-flac-sheet-bench.flac";
        fixture::write_pieces(path, fixture::flac_with_large_pictures());
    }

    bool whole = false;
    {
        reading_source source(path);
        if (!source.is_open() || reads <= 0) {
            std::fprintf(stderr, "usage: flac_sheet_bench [FLAC_FILE [READS]]\n");
            return 2;
        }
        const std::optional<cue::flac_sheet> s = cue::read_flac_sheet(source);
        whole = s.has_value();
        std::printf("%s: %llu bytes, read %s, %u tracks\n", path.c_str(),
                    static_cast<unsigned long long>(source.size()), whole ? "true" : "false",
                    static_cast<unsigned>(whole ? s->tracks.size() : 0));
        std::printf("bytes read from the file: %llu\n",
                    static_cast<unsigned long long>(source.bytes_read()));
    }

    const auto begin = std::chrono::steady_clock::now();
    for (long i = 0; i < reads; ++i) {
        reading_source source(path);
        cue::read_flac_sheet(source);
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - begin;
    std::printf("time per read: %.1f us (%ld reads)\n", spent.count() / reads, reads);

    if (built) {
        std::remove(path.c_str());
        measure_tag_sheets(path.substr(0, path.rfind('/')));
    }
    return whole ? 0 : 1;
}
