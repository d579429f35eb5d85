// A sheet's bytes with one track's title or performer set: the lines that held the values
// are rewritten, a missing one is added after the track's own lines begin, and every other
// byte stays, line ends and all.
#include "core/sheet_track_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/cue_reader.h"

namespace {

using outcome = cue::edited_sheet::outcome;

// One row of the table: a sheet, the edit to make in it, and the whole sheet expected afterwards.
// The name also becomes part of the test's name, so it may hold only letters, digits and
// underscores and must not occur twice.
struct edit_case {
    const char* name;
    std::string sheet;
    std::string track_at;  // the sheet's text from the edited track's TRACK keyword on
    int number;
    // A field without a value is left alone, which differs from an empty string, a value to be
    // written.
    std::optional<std::string> title;
    std::optional<std::string> performer;
    std::string expected;
};

// GoogleTest finds this by its name when it prints a parameter. Without it, a failure would show
// the raw bytes of the row.
void PrintTo(const edit_case& c, std::ostream* out) { *out << c.name; }

cue::track_value_edit edit_of(const edit_case& c) {
    cue::track_value_edit edit;
    // Takes the first match, so a row's track_at must be long enough to meet the right track
    // first: "TRACK 1 " with its blank passes over "TRACK 10", and two tracks with the same number
    // are told apart by the TITLE that follows. The offset counts bytes from the start of the
    // sheet, so a byte order mark moves it by three.
    edit.sheet_offset = c.sheet.find(c.track_at);
    edit.number = c.number;
    edit.title = c.title;
    edit.performer = c.performer;
    return edit;
}

class track_values : public ::testing::TestWithParam<edit_case> {};

TEST_P(track_values, change_the_edited_lines_only) {
    const edit_case& c = GetParam();
    // A mistake in the table would otherwise hand the writer an offset far outside the sheet, and
    // the row would fail for a reason that is hard to see.
    ASSERT_NE(c.sheet.find(c.track_at), std::string::npos);
    const cue::edited_sheet edited = cue::sheet_with_track_values(c.sheet, edit_of(c));
    // Comes before the comparison of bytes because a refused edit returns none.
    ASSERT_EQ(edited.result, outcome::edited);
    EXPECT_EQ(edited.bytes, c.expected);
}

// The lines before the first track carry a TITLE and a PERFORMER too. Rows that begin with them
// show that the album's values are not mistaken for those of the track.
const std::string header = "PERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"a.wav\" WAVE\r\n";
// The two tracks share a number and differ only in place and title, so the number alone cannot
// choose between them.
const std::string two_files =
    "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"A1\"\n    INDEX 01 00:00:00\n"
    "FILE \"b.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"B1\"\n    INDEX 01 00:00:00\n";

// Rules the rows share: a written line has four blanks, the keyword in upper case and the quoted
// value, whatever indent, case or trailing text the old line had. A replaced line keeps its own
// line end, so the "\r\n" of one TITLE survives among "\n" lines. A new TITLE goes right after the
// TRACK line and a new PERFORMER after the TITLE, which keeps both before the INDEX. In a sheet
// that ends without a line end, the added lines get one and the last line still has none.
INSTANTIATE_TEST_SUITE_P(
    sheet_writer, track_values,
    ::testing::Values(
        edit_case{"both_lines_are_replaced_in_place",
                  header + "  TRACK 01 AUDIO\r\n\tTITLE \"Old\" trailing\r\n  PERFORMER \"Old P\"\r\n"
                           "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n"
                           "    INDEX 01 00:10:00\r\n",
                  "TRACK 01", 1, "New T", "New P",
                  header + "  TRACK 01 AUDIO\r\n    TITLE \"New T\"\r\n    PERFORMER \"New P\"\r\n"
                           "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n"
                           "    INDEX 01 00:10:00\r\n"},
        edit_case{"a_field_not_edited_gets_no_line",
                  "TRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:00:00\n", "TRACK 01", 1, "Uno",
                  std::nullopt, "TRACK 01 AUDIO\n    TITLE \"Uno\"\nINDEX 01 00:00:00\n"},
        edit_case{"a_new_performer_follows_the_title_with_the_sheets_line_end",
                  "TRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
                  "INDEX 01 00:10:00\n",
                  "TRACK 01", 1, std::nullopt, "Solo",
                  "TRACK 01 AUDIO\nTITLE \"One\"\n    PERFORMER \"Solo\"\nINDEX 01 00:00:00\n"
                  "TRACK 02 AUDIO\nINDEX 01 00:10:00\n"},
        edit_case{"a_new_title_follows_the_track_line",
                  "TRACK 01 AUDIO\r\n  PERFORMER \"P\"\r\n  INDEX 01 00:00:00\r\n", "TRACK 01", 1,
                  "T", std::nullopt,
                  "TRACK 01 AUDIO\r\n    TITLE \"T\"\r\n  PERFORMER \"P\"\r\n  INDEX 01 00:00:00\r\n"},
        edit_case{"a_last_line_without_a_line_end_keeps_none",
                  "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:10:00",
                  "TRACK 02", 2, "T", "P",
                  "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n    TITLE \"T\"\n"
                  "    PERFORMER \"P\"\nINDEX 01 00:10:00"},
        edit_case{"a_trailing_ctrl_z_stays_last",
                  "TRACK 01 AUDIO\r\nINDEX 01 00:00:00\r\n\x1A", "TRACK 01", 1, "T", std::nullopt,
                  "TRACK 01 AUDIO\r\n    TITLE \"T\"\r\nINDEX 01 00:00:00\r\n\x1A"},
        edit_case{"the_first_of_two_tracks_with_one_number", two_files,
                  "TRACK 01 AUDIO\n    TITLE \"A1\"", 1, "New", std::nullopt,
                  "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"New\"\n    INDEX 01 00:00:00\n"
                  "FILE \"b.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"B1\"\n    INDEX 01 00:00:00\n"},
        edit_case{"the_second_of_two_tracks_with_one_number", two_files,
                  "TRACK 01 AUDIO\n    TITLE \"B1\"", 1, "New", std::nullopt,
                  "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"A1\"\n    INDEX 01 00:00:00\n"
                  "FILE \"b.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"New\"\n    INDEX 01 00:00:00\n"},
        edit_case{"keywords_are_read_in_any_case",
                  "track 1 audio\n  title \"x\"\n  index 01 00:00:00\ntrack 2 audio\n"
                  "  Performer \"y\"\n  tiTle \"z\"\n  index 01 00:10:00\n",
                  "track 2", 2, "T", "P",
                  "track 1 audio\n  title \"x\"\n  index 01 00:00:00\ntrack 2 audio\n"
                  "    PERFORMER \"P\"\n    TITLE \"T\"\n  index 01 00:10:00\n"},
        edit_case{"the_sheet_level_lines_and_other_tracks_stay",
                  header + "TRACK 10 AUDIO\nTITLE \"Ten\"\nINDEX 01 00:00:00\nTRACK 1 AUDIO\n"
                           "REM TITLE \"x\"\nINDEX 01 00:10:00\n",
                  "TRACK 1 ", 1, "T", std::nullopt,
                  header + "TRACK 10 AUDIO\nTITLE \"Ten\"\nINDEX 01 00:00:00\nTRACK 1 AUDIO\n"
                           "    TITLE \"T\"\nREM TITLE \"x\"\nINDEX 01 00:10:00\n"},
        // The reader takes the last of them; the first says nothing and stays.
        edit_case{"of_two_title_lines_the_one_read_is_replaced",
                  "TRACK 01 AUDIO\nTITLE \"a\"\n\nTITLE \"b\"\r\nINDEX 01 00:00:00\n", "TRACK 01", 1,
                  "T", std::nullopt,
                  "TRACK 01 AUDIO\nTITLE \"a\"\n\n    TITLE \"T\"\r\nINDEX 01 00:00:00\n"},
        // After its start and a FILE line, a TITLE belongs to no track.
        edit_case{"a_title_past_the_tracks_file_line_is_not_its_own",
                  "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE \"b.wav\" WAVE\n"
                  "TITLE \"stray\"\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
                  "TRACK 01", 1, "T", std::nullopt,
                  "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\n    TITLE \"T\"\nINDEX 01 00:00:00\n"
                  "FILE \"b.wav\" WAVE\nTITLE \"stray\"\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"},
        edit_case{"a_value_on_the_line_after_its_keyword_goes_with_it",
                  "TRACK 01 AUDIO\nTITLE\n\"Old\"\nINDEX 01 00:00:00\n", "TRACK 01", 1, "T",
                  std::nullopt, "TRACK 01 AUDIO\n    TITLE \"T\"\nINDEX 01 00:00:00\n"},
        edit_case{"a_byte_order_mark_counts_in_the_place_of_the_track",
                  "\xEF\xBB\xBFTRACK 01 AUDIO\nTITLE \"x\"\nINDEX 01 00:00:00\n", "TRACK 01", 1,
                  "\xE2\x98\x86", std::nullopt,
                  "\xEF\xBB\xBFTRACK 01 AUDIO\n    TITLE \"\xE2\x98\x86\"\nINDEX 01 00:00:00\n"}),
    [](const ::testing::TestParamInfo<edit_case>& row) { return row.param.name; });

TEST(sheet_writer, refuses_what_it_cannot_write_as_asked) {
    const std::string sheet = "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"x\"\nINDEX 01 00:00:00\n";
    // The FILE line with its line end takes 18 bytes, so this is 18. The last two rows write the
    // same number out because their sheet begins with the same line.
    const std::size_t track_01 = sheet.find("TRACK");
    const struct {
        const char* name;
        std::string sheet;
        // Given directly and not searched for, since some rows point on purpose at a place where
        // no track begins, such as one byte into the word TRACK.
        std::size_t offset;
        int number;
        std::string title;
        // no_such_track is for an offset and number that do not meet in one track: a right offset
        // with number 2 is refused just like a wrong offset with number 1. not_readable_back is
        // for a track that was found but whose edited sheet would not give the same values when
        // read: a quote inside the title would end it early, and a line end would break its line
        // in two.
        outcome expected;
    } cases[] = {
        {"no track of that number", sheet, track_01, 2, "t", outcome::no_such_track},
        {"no TRACK there", sheet, track_01 + 1, 1, "t", outcome::no_such_track},
        {"an empty sheet", "", 0, 1, "t", outcome::no_such_track},
        {"a double quote", sheet, track_01, 1, "The \"Best\" of it", outcome::not_readable_back},
        {"a line end", sheet, track_01, 1, "one\ntwo", outcome::not_readable_back},
        // The reader took the next line in for the TITLE's value: rewriting the TITLE would
        // remove that line.
        {"a title that swallowed the next line",
         "TRACK 01 AUDIO\nTITLE\nPERFORMER \"Bob\"\nINDEX 01 00:00:00\n", 0, 1, "t",
         outcome::not_readable_back},
        // A TRACK without a number and an INDEX at the end is no track the reader keeps:
        // the number would be looked for past the line end, where the new line would go,
        // swallowing it, and an empty value there would read back as asked.
        {"a TRACK without a number at the end", "FILE \"a.wav\" WAVE\nTRACK", 18, 0, "t",
         outcome::no_such_track},
        {"an empty value after that TRACK", "FILE \"a.wav\" WAVE\nTRACK", 18, 0, "",
         outcome::no_such_track},
    };
    for (const auto& c : cases) {
        cue::track_value_edit edit;
        edit.sheet_offset = c.offset;
        edit.number = c.number;
        // Only the title is set, so the PERFORMER line in the swallowed-line row is one the edit
        // was never asked to touch. The empty title of the last row is still a value to write, not
        // a field left out.
        edit.title = c.title;
        const cue::edited_sheet edited = cue::sheet_with_track_values(c.sheet, edit);
        EXPECT_EQ(edited.result, c.expected) << c.name;
        // A refusal gives back no bytes at all, neither the old sheet nor a half-edited one, so a
        // caller has to look at the result before it writes anything to disk.
        EXPECT_TRUE(edited.bytes.empty()) << c.name;
    }
}

}  // namespace
