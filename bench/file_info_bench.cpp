// What the player's playlist costs: GetFileInfo for 10,000 track addresses over 10 sheets,
// asked of the DLL as built, loaded by the stand-in player under Wine. The first pass
// reads each sheet once; the sheets are then removed from the disk, and the passes after
// it must still answer every entry from the sheet cache.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "fixture_audio.h"
#include "player.h"
#include "player_folder.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::string sheet_of(int sheet, int tracks) {
    std::string text = "PERFORMER \"Performer " + std::to_string(sheet) +
                       "\"\r\nTITLE \"Album " + std::to_string(sheet) +
                       "\"\r\nFILE \"audio.wav\" WAVE\r\n";
    for (int n = 1; n <= tracks; ++n) {
        const int frames = n * 75 * 13;
        text += "  TRACK " + std::to_string(n) + " AUDIO\r\n    TITLE \"Track " +
                std::to_string(n) + "\"\r\n    INDEX 01 " + std::to_string(frames / 4500) + ":" +
                std::to_string(frames / 75 % 60) + ":" + std::to_string(frames % 75) + "\r\n";
    }
    return text;
}

}  // namespace

int main() {
    constexpr int sheets = 10;
    constexpr int tracks = 1000;
    host::player_folder folder;
    folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
    fixture::audio_format format;
    format.sample_rate = 10;
    format.frames = 36000 * 4;
    folder.write_file("music\\audio.wav", fixture::audio_file(format));
    std::vector<std::string> paths;
    for (int s = 0; s < sheets; ++s) {
        paths.push_back(folder.write_file("music\\sheet" + std::to_string(s) + ".cue",
                                          sheet_of(s, tracks)));
    }
    std::vector<std::string> playlist;
    for (int n = 1; n <= tracks; ++n) {
        for (const std::string& path : paths) playlist.push_back(path + "," + std::to_string(n));
    }

    host::player player(folder);
    In_Module& quorvel = player.quorvel();
    char title[GETFILEINFO_TITLE_LENGTH];
    int length = 0;

    const auto first = clock_type::now();
    for (const std::string& entry : playlist) quorvel.GetFileInfo(entry.c_str(), title, &length);
    const double first_us =
        std::chrono::duration<double, std::micro>(clock_type::now() - first).count();

    for (const std::string& path : paths) DeleteFileA(path.c_str());

    constexpr int passes = 20;
    int answered = 0;
    const auto cached = clock_type::now();
    for (int pass = 0; pass < passes; ++pass) {
        for (const std::string& entry : playlist) {
            length = -2;
            quorvel.GetFileInfo(entry.c_str(), title, &length);
            answered += length >= 0 ? 1 : 0;
        }
    }
    const double cached_us =
        std::chrono::duration<double, std::micro>(clock_type::now() - cached).count();
    const double calls = static_cast<double>(playlist.size()) * passes;
    std::printf("GetFileInfo, %zu entries over %d sheets of %d tracks\n", playlist.size(), sheets,
                tracks);
    std::printf("  first pass (each sheet read once): %.1f ms in all\n", first_us / 1000);
    std::printf("  cached passes, sheet files removed: %d of %.0f answered, %.3f us per call\n",
                answered, calls, cached_us / calls);
    return answered == static_cast<int>(calls) ? 0 : 1;
}
