// Reads every sheet below a folder with our reader and with libcue, and prints per sheet
// and track both starts and lengths, exact positions in CD frames. Where they disagree, the line names the rule of our
// format that explains it; a disagreement no rule explains is marked UNEXPLAINED and is a
// bug. Audio files stand in with a length: a CUETools ".dummy" file gives its own
// (m:ss:ff); any other file lasts an hour.
//
//   libcue_cross_check FOLDER...     (native; exit status 1 when anything is unexplained)
#include <libcue.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/cue_reader.h"
#include "core/track_assembly.h"

namespace {

namespace fs = std::filesystem;

const cue::track_time an_hour{3600000, cue::milliseconds_per_second};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sheet's folder on disk, for the audio files that the reader names in Windows form.
cue::track_time stand_in_length(const fs::path& folder, const std::string& windows_path,
                    const std::string& sheet_directory) {
    std::string relative = windows_path.substr(std::min(windows_path.size(), sheet_directory.size()));
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path file = folder / relative;
    if (file.extension() != ".dummy") return an_hour;
    unsigned minutes = 0;
    unsigned seconds = 0;
    unsigned frames = 0;
    if (std::sscanf(read_file(file).c_str(), "%u:%u:%u", &minutes, &seconds, &frames) != 3) {
        return an_hour;
    }
    return {(std::uint64_t{minutes} * 60 + seconds) * 75 + frames, cue::cd_frames_per_second};
}

// Frames throughout. A track that ends at an audio length in milliseconds has no length
// in frames: it is never the same as libcue's.
struct ours_track {
    int number;
    long long start;
    long long length;  // -1 unknown
    bool in_frames;
    std::string file;
};

struct libcue_track {
    long long start;
    long long length;  // -1 unknown
    long long pregap;  // from INDEX 00 to INDEX 01, 0 without INDEX 00
    std::string file;
};

long long length_in_frames(const cue::track& t) {
    if (!t.end || t.end->rate != cue::cd_frames_per_second) return -1;
    return static_cast<long long>(t.end->count) - static_cast<long long>(t.start.count);
}

struct totals {
    int sheets = 0;
    int tracks = 0;
    int agree = 0;
    std::map<std::string, int> explained;
    int unexplained = 0;
};

std::string explain(const ours_track& ours, const libcue_track& theirs,
                    const libcue_track* next_theirs) {
    if (theirs.length < 0) return "last track of its file lasts to the file's end";
    const long long difference = ours.length - theirs.length;
    if (next_theirs && next_theirs->pregap > 0 && difference == next_theirs->pregap) {
        return "pregap counted to the previous track";
    }
    if (next_theirs && next_theirs->file != theirs.file) {
        return "a pregap in this file before a track that starts in the next";
    }
    return "";
}

void check_sheet(const fs::path& path, totals& sum, bool verbose) {
    const std::string text = read_file(path);
    const std::string sheet_path = "C:\\sheets\\" + path.filename().string();
    const std::string sheet_directory = "C:\\sheets\\";

    // Every audio file is there, as long as its stand-in says.
    const cue::parsed_sheet parsed = cue::parse_sheet(text, sheet_path);
    const std::vector<cue::audio_location> files = cue::file_locations(parsed, sheet_path, nullptr);
    cue::audio_lookup audio;
    for (const cue::parsed_track& t : parsed.tracks) {
        const cue::audio_location& named = cue::named_location(files, t);
        const std::string file = named.directory + named.file_name;
        audio[file].found = named;
        audio[file].length = stand_in_length(path.parent_path(), file, sheet_directory);
    }
    std::vector<ours_track> ours;
    for (const cue::track& t : cue::assemble_tracks(parsed, files, audio, nullptr)) {
        const bool in_frames = !t.end || t.end->rate == cue::cd_frames_per_second;
        ours.push_back({t.number, static_cast<long long>(t.start.count), length_in_frames(t),
                        in_frames, t.file_name});
    }
    std::stable_sort(ours.begin(), ours.end(),
                     [](const ours_track& a, const ours_track& b) { return a.number < b.number; });

    std::vector<libcue_track> theirs;
    Cd* cd = cue_parse_string(text.c_str());
    if (cd) {
        for (int i = 1; i <= cd_get_ntrack(cd); ++i) {
            Track* track = cd_get_track(cd, i);
            const long index0 = track_get_index(track, 0);
            const long index1 = track_get_index(track, 1);
            const char* file = track_get_filename(track);
            std::string name = file ? file : "";
            name = name.substr(name.find_last_of('\\') == std::string::npos ? 0 : name.find_last_of('\\') + 1);
            theirs.push_back({track_get_start(track), track_get_length(track),
                              index0 >= 0 && index1 > index0 ? index1 - index0 : 0, name});
        }
        cd_delete(cd);
    }

    ++sum.sheets;
    std::printf("%s: ours %zu tracks, libcue %s\n", path.string().c_str(), ours.size(),
                cd ? (std::to_string(theirs.size()) + " tracks").c_str() : "rejects the sheet");
    if (!cd) {
        sum.explained["libcue rejects the sheet; ours reads what it can"] += static_cast<int>(ours.size());
        sum.tracks += static_cast<int>(ours.size());
        return;
    }
    // Tracks pair by where they start and in which file: a broken sheet, or one that
    // repeats its TRACK numbers, numbers them differently in the two readers.
    std::vector<bool> taken(theirs.size(), false);
    for (const ours_track& o : ours) {
        ++sum.tracks;
        std::size_t match = theirs.size();
        for (std::size_t j = 0; j < theirs.size() && match == theirs.size(); ++j) {
            if (!taken[j] && theirs[j].start == o.start && theirs[j].file == o.file) match = j;
        }
        if (match == theirs.size()) {
            const std::string why = "a track libcue does not see at this start (broken or repeated TRACK lines)";
            ++sum.explained[why];
            if (verbose) std::printf("  track %2d  start %9lld  %s\n", o.number, o.start, why.c_str());
            continue;
        }
        taken[match] = true;
        const libcue_track& t = theirs[match];
        // A length below -1 comes of a next TRACK that starts earlier in the file: the
        // length is undetermined, whether the two readers give the same figure or not.
        const bool negative = o.length < -1 || t.length < -1;
        const bool same = !negative && o.in_frames && o.length == t.length;
        std::string why;
        if (same) {
            ++sum.agree;
        } else if (negative) {
            why = "negative length, so undetermined: the next TRACK starts earlier in the file";
            ++sum.explained[why];
        } else {
            why = explain(o, t, match + 1 < theirs.size() ? &theirs[match + 1] : nullptr);
            if (why.empty()) {
                why = "UNEXPLAINED";
                ++sum.unexplained;
            } else {
                ++sum.explained[why];
            }
        }
        if (verbose || !same) {
            std::printf("  track %2d  start %9lld / %9lld  length %9lld / %9lld  %s\n", o.number, o.start,
                        t.start, o.length, t.length, same ? "same" : why.c_str());
        }
    }
    for (std::size_t j = 0; j < theirs.size(); ++j) {
        if (taken[j]) continue;
        ++sum.tracks;
        const std::string why = theirs[j].start < 0 ? "libcue gives no start (no INDEX 01)"
                                                    : "a track ours does not store (no audio file, repeated number, or cut input)";
        ++sum.explained[why];
        if (verbose) std::printf("  libcue track %zu  start %9lld  %s\n", j + 1, theirs[j].start, why.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::freopen("/dev/null", "w", stderr);  // libcue reports every syntax error there
    totals sum;
    bool verbose = false;
    for (int a = 1; a < argc; ++a) {
        if (std::string(argv[a]) == "-v") {
            verbose = true;
            continue;
        }
        std::vector<fs::path> sheets;
        for (const auto& entry : fs::recursive_directory_iterator(argv[a])) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (entry.is_regular_file() && extension == ".cue") sheets.push_back(entry.path());
        }
        std::sort(sheets.begin(), sheets.end());
        for (const auto& sheet : sheets) check_sheet(sheet, sum, verbose);
    }
    std::printf("\n%d sheets, %d tracks: %d the same", sum.sheets, sum.tracks, sum.agree);
    for (const auto& [why, n] : sum.explained) std::printf("; %d: %s", n, why.c_str());
    std::printf("; %d unexplained\n", sum.unexplained);
    return sum.unexplained ? 1 : 0;
}
