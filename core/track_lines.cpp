/*
 * Turns a sheet's tracks into dialog lines, in two passes: the first learns whether the audio
 * files differ, as that changes every line.
 */
#include "core/track_lines.h"

#include <cstdio>

namespace cue {

std::string format_mm_ss(long long ms) {
    if (ms < 0) return "??:??";
    // Part seconds are dropped and minutes never roll into hours: 3725999 ms gives 62:05.
    const long long seconds = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

track_list list_tracks(const std::map<int, track>& tracks) {
    track_list list;
    if (tracks.empty()) return list;
    const std::string& reference = tracks.begin()->second.file_name;
    bool several_files = false;
    for (const auto& track : tracks) several_files |= track.second.file_name != reference;
    for (const auto& track : tracks) {
        const cue::track& record = track.second;
        std::string line = record.performer + " - " + record.title;
        if (several_files) line += ", " + record.file_name;
        const int start = start_ms(record);
        const int length = length_ms(record);
        line += " (" + format_mm_ss(start) + " - ";
        // A negative length means undetermined and must not be added to the start. The sum is made
        // in long long, as two ints could overflow.
        line += length < 0 ? std::string("??:??")
                           : format_mm_ss(static_cast<long long>(start) + length);
        list.lines.push_back(line + ")");
    }
    list.audio_file = several_files ? "Multiple Audio Files " : reference;
    return list;
}

}  // namespace cue
