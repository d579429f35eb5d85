// Reads every sheet below a folder with our reader and with libcue, and prints per sheet
// and track both starts and lengths. Where they disagree, the line names the rule of our
// format that explains it; a disagreement no rule explains is marked UNEXPLAINED and is a
// bug. Audio files stand in with a length: a CUETools ".dummy" file gives its own
// (m:ss:ff); any other file lasts an hour.
//
//   libcue_cross_check FOLDER...     (native; exit status 1 when anything is unexplained)
#include <libcue.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/cue_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr int an_hour = 3600000;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sheet's folder on disk, for the audio files that the reader names in Windows form.
int stand_in_length(const fs::path& folder, const std::string& windows_path,
                    const std::string& sheet_directory) {
    std::string relative = windows_path.substr(std::min(windows_path.size(), sheet_directory.size()));
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path file = folder / relative;
    if (file.extension() != ".dummy") return an_hour;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    if (std::sscanf(read_file(file).c_str(), "%d:%d:%d", &minutes, &seconds, &frames) != 3) {
        return an_hour;
    }
    return cue::cue_time_ms(minutes, seconds, frames);
}

struct ours_track {
    int number;
    int start;
    int length;
    std::string file;
};

struct libcue_track {
    int start;   // ms
    int length;  // ms, -1 unknown
    int pregap;  // ms from INDEX 00 to INDEX 01, 0 without INDEX 00
    std::string file;
};

int ms_of_frames(long frames) { return frames < 0 ? -1 : static_cast<int>(frames * 1000 / 75); }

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
    // Positions become whole milliseconds one by one, so a difference of two can be a
    // millisecond longer or shorter than the difference in frames.
    const int difference = ours.length - theirs.length;
    if (next_theirs && next_theirs->pregap > 0 && std::abs(difference - next_theirs->pregap) <= 1) {
        return "pregap counted to the previous track";
    }
    if (std::abs(difference) <= 1) return "positions truncated to milliseconds one by one";
    if (next_theirs && next_theirs->file != theirs.file) {
        return "a pregap in this file before a track that starts in the next";
    }
    return "";
}

void check_sheet(const fs::path& path, totals& sum, bool verbose) {
    const std::string text = read_file(path);
    const std::string sheet_path = "C:\\sheets\\" + path.filename().string();
    const std::string sheet_directory = "C:\\sheets\\";

    std::vector<ours_track> ours;
    cue::sheet_reader_hooks hooks;
    hooks.check_audio_file = [](cue::data&) { return true; };
    hooks.audio_length = [&](const std::string& audio) {
        return stand_in_length(path.parent_path(), audio, sheet_directory);
    };
    hooks.store = [&](const cue::data& d) {
        ours.push_back({d.number, d.start, d.length, d.file_name});
    };
    cue::read_sheet_text(text, sheet_path, hooks);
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
            theirs.push_back({ms_of_frames(track_get_start(track)), ms_of_frames(track_get_length(track)),
                              index0 >= 0 && index1 > index0 ? ms_of_frames(index1 - index0) : 0, name});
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
            if (verbose) std::printf("  track %2d  start %9d  %s\n", o.number, o.start, why.c_str());
            continue;
        }
        taken[match] = true;
        const libcue_track& t = theirs[match];
        const bool same = o.length == t.length;
        std::string why;
        if (same) {
            ++sum.agree;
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
            std::printf("  track %2d  start %9d / %9d  length %9d / %9d  %s\n", o.number, o.start,
                        t.start, o.length, t.length, same ? "same" : why.c_str());
        }
    }
    for (std::size_t j = 0; j < theirs.size(); ++j) {
        if (taken[j]) continue;
        ++sum.tracks;
        const std::string why = theirs[j].start < 0 ? "libcue gives no start (no INDEX 01)"
                                                    : "a track ours does not store (no audio file, repeated number, or cut input)";
        ++sum.explained[why];
        if (verbose) std::printf("  libcue track %zu  start %9d  %s\n", j + 1, theirs[j].start, why.c_str());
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
