// Our readers side by side with the libraries users reach for, natively, on the same input
// in one run. Both sides do the same work: a record for every track with its texts, its
// start and its length read. The sides take turns in rounds (which goes first alternates),
// and each line gives the median of the rounds with their spread (lowest to highest) and
// the median of the rounds' ratios (the peer's time over ours: above 1 means ours is
// faster), as the rows of a Markdown table.
//
// CUE text against libcue's parser; the sheet embedded in a FLAC file against libFLAC's
// simple iterator (one pass over the blocks, fetching only STREAMINFO, CUESHEET and
// VORBIS_COMMENT) and, on a second line, against FLAC__metadata_get_cuesheet plus
// FLAC__metadata_get_tags. Bytes are the kernel's count for this process (rchar).
//
//   peer_bench [--rounds N] SHEET_FOLDER FLAC_FILE...   (the FLAC_FILE "@pictures" is a file
//                                   made here with 30 MB of pictures around its CUESHEET)
#include <FLAC/metadata.h>
#include <libcue.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <strings.h>
#include <utility>
#include <string>
#include <vector>

#include "bench/round_figures.h"
#include "core/cue_reader.h"
#include "core/flac_reader.h"
#include "tests/fixtures/flac_bytes.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

int rounds = 21;
// Each side's turn in a round lasts about this long.
constexpr double turn_seconds = 0.02;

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

// What both sides make of a track.
struct record {
    std::string title;
    std::string performer;
    std::string file;
    long long start = 0;
    long long length = -1;
};

// Tracks and the sum of their starts and lengths, so that nothing is optimised away.
struct result {
    std::size_t tracks = 0;
    long long sum = 0;
    void add(const std::vector<record>& records) {
        tracks += records.size();
        for (const record& r : records) sum += r.start + r.length + static_cast<long long>(r.title.size());
    }
};

using bench::median;

struct side {
    side(const char* side_name, std::function<void()> unit) : name(side_name), work(std::move(unit)) {}

    const char* name;
    std::function<void()> work;  // one unit: the whole input read once
    int units = 1;               // per turn
    std::vector<double> seconds_per_unit;
    long long bytes_per_unit = 0;
};

double time_turn(side& s) {
    const auto begin = clock_type::now();
    for (int i = 0; i < s.units; ++i) s.work();
    return std::chrono::duration<double>(clock_type::now() - begin).count() / s.units;
}

// Units a turn takes, from a first untimed try; the bytes it read, without those of the
// count's own reading.
void calibrate(side& s) {
    const long long counted = bytes_read_so_far();
    const long long count_itself = bytes_read_so_far() - counted;
    const long long before = bytes_read_so_far();
    const auto begin = clock_type::now();
    s.work();
    const double one = std::chrono::duration<double>(clock_type::now() - begin).count();
    s.bytes_per_unit = bytes_read_so_far() - before - count_itself;
    s.units = std::max(1, static_cast<int>(turn_seconds / std::max(one, 1e-9)));
}

// Runs the rounds; gives the peer's time over ours, round by round.
std::vector<double> run_rounds(side& ours, side& peer) {
    calibrate(ours);
    calibrate(peer);
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double a = 0;
        double b = 0;
        if (round % 2 == 0) {
            a = time_turn(ours);
            b = time_turn(peer);
        } else {
            b = time_turn(peer);
            a = time_turn(ours);
        }
        ours.seconds_per_unit.push_back(a);
        peer.seconds_per_unit.push_back(b);
        ratios.push_back(b / a);
    }
    return ratios;
}

// "median unit (lowest to highest)", in a cell of the table row each comparison prints.
void print_spread(std::vector<double> values, const char* unit, int digits) {
    std::sort(values.begin(), values.end());
    std::printf("%.*f %s (%.*f to %.*f)", digits, median(values), unit, digits, values.front(),
                digits, values.back());
}

std::vector<record> ours_cue(const std::string& sheet) {
    const cue::parsed_sheet parsed = cue::parse_sheet(sheet, "C:\\bench\\x.cue");
    std::vector<record> records;
    records.reserve(parsed.tracks.size());
    for (const cue::parsed_track& t : parsed.tracks) {
        // The texts are copied here, where the records are built, as a store does.
        records.push_back({std::string(t.title),
                           std::string(t.performer.empty() ? parsed.album_performer : t.performer),
                           std::string(parsed.file_value(t)), cue::position_ms(t.start),
                           cue::length_ms(t.start, t.end)});
    }
    return records;
}

std::string text_or_empty(const char* text) { return text ? text : ""; }

std::vector<record> libcue_cue(const std::string& sheet) {
    std::vector<record> records;
    Cd* cd = cue_parse_string(sheet.c_str());
    if (!cd) return records;
    const std::string album_performer = text_or_empty(cdtext_get(PTI_PERFORMER, cd_get_cdtext(cd)));
    const int count = cd_get_ntrack(cd);
    records.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        Track* t = cd_get_track(cd, i);
        const Cdtext* text = track_get_cdtext(t);
        record r;
        r.title = text_or_empty(cdtext_get(PTI_TITLE, text));
        r.performer = text_or_empty(cdtext_get(PTI_PERFORMER, text));
        if (r.performer.empty()) r.performer = album_performer;
        r.file = text_or_empty(track_get_filename(t));
        // Frames to milliseconds, as ours gives them.
        r.start = track_get_start(t) * 1000 / 75;
        const long length = track_get_length(t);
        r.length = length < 0 ? -1 : length * 1000 / 75;
        records.push_back(std::move(r));
    }
    cd_delete(cd);
    return records;
}

void compare_cue(const std::vector<std::string>& sheets, const std::string& name) {
    long long bytes = 0;
    for (const auto& sheet : sheets) bytes += static_cast<long long>(sheet.size());
    result ours_result, peer_result;
    side ours("ours", [&] { for (const auto& s : sheets) ours_result.add(ours_cue(s)); });
    side peer("libcue", [&] { for (const auto& s : sheets) peer_result.add(libcue_cue(s)); });
    const std::vector<double> ratios = run_rounds(ours, peer);
    const auto mb_per_s = [bytes](std::vector<double> seconds) {
        for (double& s : seconds) s = static_cast<double>(bytes) / s / 1e6;
        return seconds;
    };
    std::printf("| CUE: %s, %lld bytes | ", name.c_str(), bytes);
    print_spread(mb_per_s(ours.seconds_per_unit), "MB/s", 1);
    std::printf(" | libcue ");
    print_spread(mb_per_s(peer.seconds_per_unit), "MB/s", 1);
    std::printf(" | ");
    print_spread(ratios, "x", 2);
    std::printf(" |\n");
}

// libFLAC's side: the same record per track, from a CUESHEET and its tags.
struct flac_facts {
    unsigned rate = 0;
    std::uint64_t total = 0;
    std::string album;
    std::string artist;
    std::vector<std::pair<int, std::string>> titles;
    std::vector<record> records;
};

void take_streaminfo(const FLAC__StreamMetadata* block, flac_facts& facts) {
    facts.rate = block->data.stream_info.sample_rate;
    facts.total = block->data.stream_info.total_samples;
}

void take_cuesheet(const FLAC__StreamMetadata* block, flac_facts& facts) {
    const FLAC__StreamMetadata_CueSheet& sheet = block->data.cue_sheet;
    for (unsigned i = 0; i < sheet.num_tracks; ++i) {
        const FLAC__StreamMetadata_CueSheet_Track& t = sheet.tracks[i];
        if (t.number == 0 || t.number == 170 || t.type != 0) continue;
        for (unsigned p = 0; p < t.num_indices; ++p) {
            if (t.indices[p].number == 0) continue;
            record r;
            r.start = static_cast<long long>(t.offset + t.indices[p].offset);
            r.length = t.number;  // the number, until the lengths are known
            facts.records.push_back(r);
            break;
        }
    }
}

void take_tags(const FLAC__StreamMetadata* block, flac_facts& facts) {
    const FLAC__StreamMetadata_VorbisComment& tags = block->data.vorbis_comment;
    for (unsigned i = 0; i < tags.num_comments; ++i) {
        const char* text = reinterpret_cast<const char*>(tags.comments[i].entry);
        const std::size_t length = tags.comments[i].length;
        const char* equals = static_cast<const char*>(std::memchr(text, '=', length));
        if (!equals) continue;
        const std::string key(text, equals);
        const std::string value(equals + 1, text + length);
        if (strcasecmp(key.c_str(), "ALBUM") == 0 && facts.album.empty()) facts.album = value;
        if (strcasecmp(key.c_str(), "ARTIST") == 0 && facts.artist.empty()) facts.artist = value;
        if (key.size() > 5 && strncasecmp(key.c_str(), "TITLE", 5) == 0) {
            facts.titles.emplace_back(std::atoi(key.c_str() + 5), value);
        }
    }
}

// Lengths from the next start, milliseconds, titles by number.
std::vector<record> finish(flac_facts& facts) {
    std::vector<record>& records = facts.records;
    if (facts.rate == 0) return {};
    std::stable_sort(records.begin(), records.end(),
                     [](const record& a, const record& b) { return a.start < b.start; });
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int number = static_cast<int>(records[i].length);
        for (const auto& title : facts.titles) {
            if (title.first == number) records[i].title = title.second;
        }
        records[i].performer = facts.artist;
        const long long end = i + 1 < records.size() ? records[i + 1].start
                                                     : static_cast<long long>(facts.total);
        records[i].length = (end - records[i].start) * 1000 / facts.rate;
        records[i].start = records[i].start * 1000 / facts.rate;
    }
    return std::move(records);
}

std::vector<record> simple_iterator_flac(const std::string& path) {
    flac_facts facts;
    FLAC__Metadata_SimpleIterator* it = FLAC__metadata_simple_iterator_new();
    if (FLAC__metadata_simple_iterator_init(it, path.c_str(), true, false)) {
        do {
            const FLAC__MetadataType type = FLAC__metadata_simple_iterator_get_block_type(it);
            if (type != FLAC__METADATA_TYPE_STREAMINFO && type != FLAC__METADATA_TYPE_CUESHEET &&
                type != FLAC__METADATA_TYPE_VORBIS_COMMENT) {
                continue;
            }
            FLAC__StreamMetadata* block = FLAC__metadata_simple_iterator_get_block(it);
            if (!block) break;
            if (type == FLAC__METADATA_TYPE_STREAMINFO) take_streaminfo(block, facts);
            if (type == FLAC__METADATA_TYPE_CUESHEET) take_cuesheet(block, facts);
            if (type == FLAC__METADATA_TYPE_VORBIS_COMMENT) take_tags(block, facts);
            FLAC__metadata_object_delete(block);
        } while (FLAC__metadata_simple_iterator_next(it));
    }
    FLAC__metadata_simple_iterator_delete(it);
    return finish(facts);
}

std::vector<record> get_functions_flac(const std::string& path) {
    flac_facts facts;
    FLAC__StreamMetadata info;
    if (FLAC__metadata_get_streaminfo(path.c_str(), &info)) take_streaminfo(&info, facts);
    FLAC__StreamMetadata* block = nullptr;
    if (FLAC__metadata_get_cuesheet(path.c_str(), &block)) {
        take_cuesheet(block, facts);
        FLAC__metadata_object_delete(block);
    }
    if (FLAC__metadata_get_tags(path.c_str(), &block)) {
        take_tags(block, facts);
        FLAC__metadata_object_delete(block);
    }
    return finish(facts);
}

std::vector<record> ours_flac(const std::string& path) {
    std::vector<record> records;
    const std::optional<cue::flac_sheet> sheet = cue::read_flac_sheet(path);
    if (!sheet) return records;
    for (const auto& numbered : sheet->tracks) {
        const cue::flac_track& t = numbered.second;
        record r;
        r.title.assign(t.title.begin(), t.title.end());
        r.performer.assign(t.performer.begin(), t.performer.end());
        r.start = cue::position_ms(t.indexes.front());
        r.length = cue::length_ms(t.indexes.front(), t.end);
        records.push_back(std::move(r));
    }
    return records;
}

void compare_flac(const std::string& path, const char* peer_name,
                  std::vector<record> (*peer_read)(const std::string&)) {
    result ours_result, peer_result;
    side ours("ours", [&] { ours_result.add(ours_flac(path)); });
    side peer(peer_name, [&] { peer_result.add(peer_read(path)); });
    const std::vector<double> ratios = run_rounds(ours, peer);
    const auto us = [](std::vector<double> seconds) {
        for (double& s : seconds) s *= 1e6;
        return seconds;
    };
    std::printf("| FLAC: %s (%zu tracks; libFLAC %zu) | ",
                fs::path(path).filename().string().c_str(), ours_flac(path).size(),
                peer_read(path).size());
    print_spread(us(ours.seconds_per_unit), "µs", 1);
    std::printf(", %lld bytes read | %s ", ours.bytes_per_unit, peer_name);
    print_spread(us(peer.seconds_per_unit), "µs", 1);
    std::printf(", %lld bytes read | ", peer.bytes_per_unit);
    print_spread(ratios, "x", 2);
    std::printf(" |\n");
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
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--rounds") {
        rounds = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    if (argc <= first) {
        std::printf("usage: peer_bench [--rounds N] SHEET_FOLDER FLAC_FILE...\n");
        return 2;
    }
    std::freopen("/dev/null", "w", stderr);  // libcue reports every syntax error there
    std::printf("%d rounds a line; each cell: the median (lowest to highest round)\n\n", rounds);
    std::printf("| input | ours | peer | peer's time / ours |\n|---|---:|---:|---:|\n");
    std::vector<std::string> parsed_by_both;
    for (const auto& entry : fs::recursive_directory_iterator(argv[first])) {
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
    compare_cue(parsed_by_both,
                "every corpus sheet both read (" + std::to_string(parsed_by_both.size()) + ")");
    compare_cue({synthetic_sheet(99)}, "a 99-track single-file sheet");
    for (int a = first + 1; a < argc; ++a) {
        std::string path = argv[a];
        const bool made = path == "@pictures";
        if (made) {
            path = (fs::temp_directory_path() / "quorvel-pictures.flac").string();
            fixture::write_pieces(path, fixture::flac_with_large_pictures());
        }
        compare_flac(path, "simple iterator", simple_iterator_flac);
        compare_flac(path, "get_cuesheet + get_tags", get_functions_flac);
        if (made) fs::remove(path);
    }
    return 0;
}
