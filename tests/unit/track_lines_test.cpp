// The times and track lines of the track information dialog.
#include "core/track_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

TEST(track_lines, times_are_minutes_and_seconds) {
    const struct {
        long long ms;
        const char* text;
    } cases[] = {
        {0, "00:00"},          {999, "00:00"},         {59999, "00:59"},
        {754321, "12:34"},     {6000000, "100:00"},    {-1, "??:??"},
        {-250000, "??:??"},    {2147483647, "35791:23"},
    };
    for (const auto& c : cases) EXPECT_EQ(cue::format_mm_ss(c.ms), c.text) << c.ms;
}

cue::track track(int number, const char* file, int start, int length) {
    cue::track record;
    record.number = number;
    record.performer = "Artist";
    record.title = "Song " + std::to_string(number);
    record.file_name = file;
    record.start = {static_cast<std::uint64_t>(start), 1000};
    if (length >= 0) {
        record.end = cue::track_time{static_cast<std::uint64_t>(start) + length, 1000};
    }
    return record;
}

std::map<int, cue::track> sheet(const std::vector<cue::track>& tracks) {
    std::map<int, cue::track> map;
    for (const cue::track& record : tracks) map.emplace(record.number, record);
    return map;
}

TEST(track_lines, one_audio_file_is_named_once_for_all) {
    const cue::track_list list =
        cue::list_tracks(sheet({track(1, "x.wav", 0, 250000), track(2, "x.wav", 250000, 60500),
                                track(3, "x.wav", 310500, -1)}));
    EXPECT_EQ(list.lines, (std::vector<std::string>{"Artist - Song 1 (00:00 - 04:10)",
                                                    "Artist - Song 2 (04:10 - 05:10)",
                                                    "Artist - Song 3 (05:10 - ??:?\?)"}));
    EXPECT_EQ(list.audio_file, "x.wav");
}

TEST(track_lines, several_audio_files_are_named_on_every_line) {
    const cue::track_list list =
        cue::list_tracks(sheet({track(1, "a.wav", 0, 1000), track(2, "a.wav", 1000, 2000),
                                track(3, "b.wav", 0, 60000), track(4, "a.wav", 3000, 1000)}));
    EXPECT_EQ(list.lines, (std::vector<std::string>{"Artist - Song 1, a.wav (00:00 - 00:01)",
                                                    "Artist - Song 2, a.wav (00:01 - 00:03)",
                                                    "Artist - Song 3, b.wav (00:00 - 01:00)",
                                                    "Artist - Song 4, a.wav (00:03 - 00:04)"}));
    EXPECT_EQ(list.audio_file, "Multiple Audio Files ");
}

TEST(track_lines, a_start_near_the_limit_does_not_overflow_its_end) {
    const cue::track_list list = cue::list_tracks(sheet({track(1, "x.wav", 2147481000, 2000)}));
    EXPECT_EQ(list.lines, (std::vector<std::string>{"Artist - Song 1 (35791:21 - 35791:23)"}));
}

}  // namespace
