// How much of a FLAC file read_flac_sheet reads and how long one read takes, open and
// close included. Without a file it builds one with 30 MiB of pictures around the
// CUESHEET, in the temporary folder, and removes it afterwards.
//
//   flac_sheet_bench [FLAC_FILE [READS]]   (default: the built file, 2000 reads)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/flac_reader.h"
#include "tests/fixtures/flac_bytes.h"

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
        cue::file_source source(path);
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
        cue::read_flac_sheet(path);
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - begin;
    std::printf("time per read: %.1f us (%ld reads)\n", spent.count() / reads, reads);

    if (built) std::remove(path.c_str());
    return whole ? 0 : 1;
}
