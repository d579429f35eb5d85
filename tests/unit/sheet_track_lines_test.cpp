// The lines a sheet is rewritten with when one track gets a new title and performer.
#include "core/sheet_track_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lines = std::vector<std::string>;

struct rewrite_case {
    const char* name;
    std::string sheet;
    int track;
    lines expected;
};

void PrintTo(const rewrite_case& c, std::ostream* out) { *out << c.name; }

class track_values : public ::testing::TestWithParam<rewrite_case> {};

TEST_P(track_values, replace_or_add_the_lines_of_the_track_only) {
    const rewrite_case& c = GetParam();
    const auto rewritten = cue::lines_with_track_values(c.sheet, "New \"T\"", "New P", c.track);
    ASSERT_TRUE(rewritten.has_value());
    EXPECT_EQ(*rewritten, c.expected);
}

const std::string header = "PERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"a.wav\" WAVE\r\n";

INSTANTIATE_TEST_SUITE_P(
    sheet_writer, track_values,
    ::testing::Values(
        rewrite_case{"both_lines_are_replaced_in_place",
                     header +
                         "  TRACK 01 AUDIO\r\n\tTITLE \"Old\" trailing\r\n  PERFORMER \"Old P\"\r\n"
                         "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n",
                     1,
                     {"PERFORMER \"Band\"", "TITLE \"Album\"", "FILE \"a.wav\" WAVE",
                      "  TRACK 01 AUDIO", "    TITLE \"New \"T\"\"", "    PERFORMER \"New P\"",
                      "    INDEX 01 00:00:00", "  TRACK 02 AUDIO", "    TITLE \"Two\""}},
        rewrite_case{"a_missing_performer_goes_before_the_next_track",
                     "TRACK 02 AUDIO\nTITLE \"Two\"\nFILE \"b.wav\" WAVE\nINDEX 01 00:00:00\n"
                     "TRACK 03 AUDIO\nPERFORMER \"Three\"\n",
                     2,
                     {"TRACK 02 AUDIO", "    TITLE \"New \"T\"\"", "FILE \"b.wav\" WAVE",
                      "INDEX 01 00:00:00", "    PERFORMER \"New P\"", "TRACK 03 AUDIO",
                      "PERFORMER \"Three\""}},
        rewrite_case{"the_last_track_gets_its_lines_at_the_end",
                     "TRACK 01 AUDIO\nTITLE \"One\"\nTRACK 02 AUDIO\nINDEX 01 00:10:00",
                     2,
                     {"TRACK 01 AUDIO", "TITLE \"One\"", "TRACK 02 AUDIO", "INDEX 01 00:10:00",
                      "    TITLE \"New \"T\"\"", "    PERFORMER \"New P\""}},
        rewrite_case{"keywords_are_read_in_any_case",
                     "track 1 audio\n  title \"x\"\ntrack 2 audio\n  Performer \"y\"\n"
                     "  tiTle \"z\"\n",
                     2,
                     {"track 1 audio", "  title \"x\"", "track 2 audio", "    PERFORMER \"New P\"",
                      "    TITLE \"New \"T\"\""}},
        rewrite_case{"the_sheet_level_lines_and_other_tracks_stay",
                     header + "TRACK 10 AUDIO\nTITLE \"Ten\"\nTRACK 1 AUDIO\nREM TITLE \"x\"\n",
                     10,
                     {"PERFORMER \"Band\"", "TITLE \"Album\"", "FILE \"a.wav\" WAVE",
                      "TRACK 10 AUDIO", "    TITLE \"New \"T\"\"", "    PERFORMER \"New P\"",
                      "TRACK 1 AUDIO", "REM TITLE \"x\""}},
        rewrite_case{"two_title_lines_become_two_new_ones",
                     "TRACK 01 AUDIO\nTITLE \"a\"\n\nTITLE \"b\"\r\n",
                     1,
                     {"TRACK 01 AUDIO", "    TITLE \"New \"T\"\"", "",
                      "    TITLE \"New \"T\"\"", "    PERFORMER \"New P\""}},
        rewrite_case{"a_number_with_leading_zeros_names_the_track",
                     "TRACK 007 MODE1/2352\n",
                     7,
                     {"TRACK 007 MODE1/2352", "    TITLE \"New \"T\"\"",
                      "    PERFORMER \"New P\""}}),
    [](const ::testing::TestParamInfo<rewrite_case>& row) { return row.param.name; });

TEST(sheet_writer, a_track_the_sheet_lacks_gives_no_lines) {
    for (const std::string& sheet : {std::string(), std::string("TRACK 01 AUDIO\nTITLE \"x\"\n"),
                                    std::string("REM TRACK 02\n  TRACK02\n")}) {
        EXPECT_FALSE(cue::lines_with_track_values(sheet, "t", "p", 2).has_value()) << sheet;
    }
}

}  // namespace
