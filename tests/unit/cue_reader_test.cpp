// The CUE text rules, read from memory with audio files that "exist" by name: the scanner
// (times, values, numbers), the path table, and what bad input does.
#include "core/cue_reader.h"
#include "core/text_encoding.h"
#include "core/track_assembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Audio files by full path with their lengths; every other file is missing.
struct fake_disk {
    // Keys are full paths exactly as directory and file_name join up, so letter case and
    // separators must match. Values are milliseconds; a negative one means the file is there but
    // its length is not known.
    std::map<std::string, int> lengths;

    // Runs the whole chain on one text: parse it, resolve its FILE values, look each one up in
    // lengths, then assemble the tracks. The sheet path is never opened; it just gives relative
    // FILE values a folder to start from.
    std::vector<cue::track> read(const std::string& text,
                                 const std::string& sheet = "C:\\m\\x.cue") const {
        const cue::parsed_sheet parsed = cue::parse_sheet(text, sheet);
        const std::vector<cue::audio_location> files = cue::file_locations(parsed, sheet, nullptr);
        cue::audio_lookup audio;
        for (const cue::parsed_track& t : parsed.tracks) {
            // A parsed track does not carry its resolved path, so the location is picked out of
            // files, and directory plus file_name then serves as the key both in lengths and in
            // audio.
            const cue::audio_location& named = cue::named_location(files, t);
            const std::string path = named.directory + named.file_name;
            const auto length = lengths.find(path);
            // Leaving a path out of the lookup is how a missing file is told to assemble_tracks,
            // which then drops the tracks that lie in it.
            if (length == lengths.end()) continue;
            audio[path].found = named;
            // Zero is a real length here. A negative one fills in found and leaves length unset.
            if (length->second >= 0) {
                // The pair is a count and its units per second, so 600000 over 1000 is a file of
                // 600 s.
                audio[path].length =
                    cue::track_time{static_cast<std::uint64_t>(length->second), 1000};
            }
        }
        // Callers often pass a temporary string and look at the tracks after it is gone, so what
        // is returned must own its texts and not point into text or parsed. The null conversion
        // keeps the sheet's bytes as they are.
        return cue::assemble_tracks(parsed, files, audio, nullptr);
    }
};

// The text in a heap block of exactly its size, nothing after it (no NUL either), as a sheet
// inside a larger buffer or a FLAC tag's text may be: a read past its end shows under the
// sanitizers, where a std::string's spare room would hide it.
class exact_bytes {
public:
    // An empty text is fine: new char[0] gives a pointer that may not be read through, and the
    // view then has size 0.
    explicit exact_bytes(const std::string& text)
        : bytes_(new char[text.size()]), size_(text.size()) {
        std::copy(text.begin(), text.end(), bytes_.get());
    }
    // The view is good as long as this object lives. Calls such as exact_bytes(text).view() inside
    // an argument list work because the temporary lasts to the end of the full expression, so the
    // result of such a call must not keep the view.
    std::string_view view() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

// A sheet of one track that ends with the line, parsed from a block of exactly its size,
// and its track as describe puts it; "N tracks" when it does not have one track.
template <class Describe>
std::string track_after(const std::string& line, Describe describe) {
    // The fixed head is already a complete track with its index, so the line under test can be
    // broken or cut short without costing the track, and its last byte is the last byte of the
    // block. The block must outlive the call of describe, which reads the parsed texts.
    const exact_bytes text(
        std::string("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n") + line);
    const cue::parsed_sheet parsed = cue::parse_sheet(text.view(), "C:\\m\\x.cue");
    // Returned as text so that the caller's comparison fails with a readable value and tracks[0]
    // is not touched when there is none.
    if (parsed.tracks.size() != 1) return std::to_string(parsed.tracks.size()) + " tracks";
    return describe(parsed.tracks[0]);
}

TEST(cue_time, converts_frames_at_75_per_second_truncating) {
    const struct {
        const char* time;
        int ms;
    } cases[] = {{"00:00:00", 0},         {"01:02:03", 62040},   {"00:00:74", 986},
                 {"03:59:37", 239493},    {"00:00:75", 1000},    {"00:61:00", 61000},
                 {"9999:05:10", 599945133}, {"4:10", 250000},    {"12", 720000},
                 {"x1:00:00", 0},         {"99999999999:00:00", 2147483647}};
    for (const auto& c : cases) {
        fake_disk disk;
        // The file lasts 1 ms, so nearly all the starts lie past its end. The track must still be
        // kept and its start reported unchanged.
        disk.lengths["C:\\m\\a.wav"] = 1;
        const auto tracks = disk.read(std::string("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\n") +
                                      "INDEX 01 " + c.time + "\n");
        ASSERT_EQ(tracks.size(), 1u) << c.time;
        EXPECT_EQ(cue::start_ms(tracks[0]), c.ms) << c.time;
    }
}

// How a value ends: at its closing quote, or at the line end when the quote is not closed. White
// space before a value may include line breaks, which is why the second PERFORMER finds its value
// one line down.
TEST(cue_values, quoted_unquoted_and_unclosed) {
    fake_disk disk;
    disk.lengths["C:\\m\\a.wav"] = 1000;
    const auto tracks = disk.read(
        "TITLE Album\r\n"
        "FILE \"a.wav\" WAVE\r\n"
        "  TRACK 01 AUDIO\r\n"
        "    TITLE \"Unclosed title\r\n"
        "    PERFORMER \"Who\" trailing words\r\n"
        "    INDEX 01 00:00:00\r\n"
        "  TRACK 02 AUDIO\r\n"
        "    TITLE Bare\r\n"
        "    PERFORMER\r\n"
        "\"On the next line\"\r\n"
        "    INDEX 01 00:00:30\r\n");
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].album, "") << "an unquoted sheet title is empty";
    EXPECT_EQ(tracks[0].title, "Unclosed title") << "ends with its line, without the CR";
    // What follows the closing quote on the line is thrown away.
    EXPECT_EQ(tracks[0].performer, "Who");
    // A bare TITLE value is empty in a track too, unlike the bare words that REM GENRE, DATE and
    // COMMENT accept.
    EXPECT_EQ(tracks[1].title, "");
    EXPECT_EQ(tracks[1].performer, "On the next line") << "white space includes line ends";
    // 30 frames are 30 * 1000 / 75 = 400 ms. It also shows that reading went on normally after the
    // value taken from the next line.
    EXPECT_EQ(cue::start_ms(tracks[1]), 400);
}

// An unclosed quote followed by a line end keeps its text, as the test above shows; with neither a
// quote nor a line end before the input stops, the value is dropped.
TEST(cue_values, a_value_cut_by_the_end_of_the_input_is_empty) {
    fake_disk disk;
    disk.lengths["C:\\m\\a.wav"] = 1000;
    const auto tracks =
        disk.read("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTITLE \"cut");
    // The track itself survives, since its INDEX line was read before the cut.
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].title, "");
}

// Quotes and line ends are searched for eight bytes at a time: wherever they fall in a word
// or in the last bytes of the input, with bytes above 0x7F around them, a value ends at the
// first of them and the next line is read.
TEST(cue_values, end_wherever_the_quote_or_the_line_end_falls) {
    // The head has a fixed length, so each added byte of value moves the ending one place further
    // against the eight-byte words.
    const std::string head = "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTITLE \"";
    // In turn: a closing quote, both kinds of line end, a quote with words after it, and nothing
    // at all, where the input stops inside the value.
    const char* endings[] = {"\"", "\r\n", "\n", "\" trailing words\n", ""};
    // Lengths 0 to 19 run through more than two whole words, so the ending falls on each of the
    // eight positions at least twice.
    for (std::size_t length = 0; length <= 19; ++length) {
        std::string value;
        for (std::size_t i = 0; i < length; ++i) {
            // Every third byte, from the second on, is 0xE9 and the rest are letters: four bytes
            // give a, 0xE9, c, d. None is a quote, CR or LF, so the value cannot end before the
            // chosen ending.
            value += static_cast<char>(i % 3 == 1 ? 0xE9 : 'a' + i % 26);
        }
        for (const std::string ending : endings) {
            for (const bool more : {false, true}) {
                // The line added by more starts with a line end, which would close the value. The
                // case would then no longer be a cut one and the empty title expected below would
                // be wrong.
                if (ending.empty() && more) continue;
                // Without the extra line, the ending is the last thing in the block, so a search
                // that loads whole words must not reach past it.
                const exact_bytes text(head + value + ending +
                                       (more ? "\nPERFORMER \"p\"" : ""));
                const cue::parsed_sheet parsed = cue::parse_sheet(text.view(), "C:\\m\\x.cue");
                const std::string name = std::to_string(length) + " bytes, ending '" + ending +
                                         (more ? "', a line after" : "'");
                ASSERT_EQ(parsed.tracks.size(), 1u) << name;
                const cue::parsed_track& t = parsed.tracks[0];
                // Except in the cut case, the title must come back byte for byte, the bytes above
                // 0x7F included.
                EXPECT_EQ(t.title, ending.empty() ? "" : value) << name;
                // Finding the performer proves that the scanner stopped at the right place and
                // went on to the next line.
                EXPECT_EQ(t.performer, more ? "p" : "") << name;
            }
        }
    }
}

// The keywords FILE, TRACK, TITLE and INDEX work in lower case, and numbers need no leading zeros:
// 0:1:0 is one second.
TEST(cue_keywords, in_any_case_and_after_a_byte_order_mark) {
    fake_disk disk;
    disk.lengths["C:\\m\\a.wav"] = 1000;
    const auto lower = disk.read("file \"a.wav\" wave\ntrack 1 audio\ntitle \"t\"\nindex 01 0:1:0\n");
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(lower[0].title, "t");
    EXPECT_EQ(cue::start_ms(lower[0]), 1000);

    // The mark stands directly before TITLE. Were it not skipped, it would be part of the first
    // word, the keyword would not match and the album would be lost.
    const auto with_mark = disk.read("\xEF\xBB\xBFTITLE \"Album\"\nFILE \"a.wav\" WAVE\n"
                                     "TRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    ASSERT_EQ(with_mark.size(), 1u);
    EXPECT_EQ(with_mark[0].album, "Album") << "the mark is skipped";
}

// A keyword is a whole word in any case of its letters, also where the input ends right
// after it; the line the track's title or performer came from, as "title/performer".
TEST(cue_keywords, only_whole_words_count_up_to_the_end_of_the_input) {
    // In expected, "-" means that no such statement was seen, and an empty part means that it was
    // seen without a value: a closing TITLE gives "/-", while TITLEX gives "-/-". A quote directly
    // after the keyword makes it another word, so TITLE"t" does not count. The last case shows
    // that a title after a second INDEX line still belongs to the track.
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"TITLE \"t\"", "t/-"},
        {"tItLe\t\"t\"", "t/-"},
        {"TITLES \"t\"", "-/-"},
        {"TITL \"t\"", "-/-"},
        {"XTITLE \"t\"", "-/-"},
        {"TITLE\"t\"", "-/-"},
        {"PERFORMER \"p\"", "-/p"},
        {"performer\r\n\"p\"", "-/p"},
        {"PERFORME \"p\"", "-/-"},
        {"PERFORMERS \"p\"", "-/-"},
        {"PERFORMER", "-/"},
        {"TITLE", "/-"},
        {"TITLE ", "/-"},
        {"TITLEX", "-/-"},
        {"PERFORMER \"p\"\nTITLE", "/p"},
        {"INDEX 01 00:00:01\nTITLE \"late\"", "late/-"},
    };
    for (const auto& c : cases) {
        // The statement fields are asked first because an empty title or performer alone does not
        // tell a bare keyword from a line that was not there.
        const std::string got = track_after(c.line, [](const cue::parsed_track& t) {
            return (t.title_statement ? std::string(t.title) : "-") + '/' +
                   (t.performer_statement ? std::string(t.performer) : "-");
        });
        EXPECT_EQ(got, c.expected) << c.line;
    }
}

// A plain value is added to the sheet's folder, one with a leading backslash to the root of its
// drive or share, and one with a drive or server is taken as it is. The root of
// \\srv\share\m\x.cue is \\srv\share, and with no share it is \\srv. Only the backslash separates
// folders, so dir/a.wav is all file name. A sheet path without a folder gives an empty directory.
TEST(cue_paths, file_values_resolve_against_the_sheet_folder) {
    const struct {
        const char* sheet;
        const char* value;
        const char* directory;
        const char* file_name;
    } cases[] = {
        {"C:\\m\\x.cue", "sub\\a.wav", "C:\\m\\sub\\", "a.wav"},
        {"C:\\m\\x.cue", "\\m2\\a.wav", "C:\\m2\\", "a.wav"},
        {"C:\\m\\x.cue", "D:\\a.wav", "D:\\", "a.wav"},
        {"C:\\m\\x.cue", "a.wav", "C:\\m\\", "a.wav"},
        {"C:\\m\\x.cue", "\\\\srv\\share\\a.wav", "\\\\srv\\share\\", "a.wav"},
        {"C:\\m\\x.cue", "", "C:\\m\\", ""},
        {"C:\\m\\x.cue", "dir/a.wav", "C:\\m\\", "dir/a.wav"},
        {"x.cue", "a.wav", "", "a.wav"},
        {"\\\\srv\\share\\m\\x.cue", "\\m2\\a.wav", "\\\\srv\\share\\m2\\", "a.wav"},
        {"\\\\srv\\share\\m\\x.cue", "a.wav", "\\\\srv\\share\\m\\", "a.wav"},
        {"\\\\srv\\x.cue", "\\m2\\a.wav", "\\\\srv\\m2\\", "a.wav"},
    };
    for (const auto& c : cases) {
        const cue::audio_location audio = cue::resolve_file_path(c.sheet, c.value);
        // The directory is either empty or ends in a backslash. Joining it to file_name without a
        // separator, as the lookups in these tests do, relies on that.
        EXPECT_EQ(audio.directory, c.directory) << c.sheet << " + " << c.value;
        EXPECT_EQ(audio.file_name, c.file_name) << c.sheet << " + " << c.value;
    }
}

// Two FILE values name one audio file when they resolve to the same path, whatever their
// spelling: told without resolving them, it must agree with resolving them.
TEST(cue_paths, two_file_values_name_one_file_when_they_resolve_alike) {
    const struct {
        const char* sheet;
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"C:\\m\\x.cue", "a.wav", "a.wav", true},
        {"C:\\m\\x.cue", "a.wav", "C:\\m\\a.wav", true},
        {"C:\\m\\x.cue", "a.wav", "\\m\\a.wav", true},
        {"C:\\m\\x.cue", "sub\\a.wav", "C:\\m\\sub\\a.wav", true},
        {"C:\\m\\x.cue", "C:\\m\\", "", true},
        {"\\\\srv\\share\\x.cue", "\\a.wav", "a.wav", true},
        {"\\\\srv\\share\\x.cue", "\\a.wav", "\\\\srv\\share\\a.wav", true},
        {"C:\\m\\x.cue", "a.wav", "sub\\a.wav", false},
        {"C:\\m\\x.cue", "a.wav", "b.wav", false},
        {"C:\\m\\x.cue", "a.wav", "xa.wav", false},
        {"C:\\m\\x.cue", "a.wav", "A.wav", false},
        {"C:\\m\\x.cue", "\\a.wav", "D:\\a.wav", false},
        {"C:\\m\\x.cue", "C:\\mm\\a.wav", "\\m\\a.wav", false},
        {"x.cue", "a.wav", "\\a.wav", false},
        {"C:\\m\\x.cue", "\\n\\a.wav", "a.wav", false},
    };
    for (const auto& c : cases) {
        const cue::audio_location a = cue::resolve_file_path(c.sheet, c.a);
        const cue::audio_location b = cue::resolve_file_path(c.sheet, c.b);
        // The expected answer is checked against the resolver first, so a wrong row in the table
        // is not mistaken for an error of same_audio_file.
        const bool resolved_alike = a.directory == b.directory && a.file_name == b.file_name;
        EXPECT_EQ(resolved_alike, c.same) << c.sheet << ": " << c.a << " / " << c.b;
        EXPECT_EQ(cue::same_audio_file(c.sheet, c.a, c.b), c.same)
            << c.sheet << ": " << c.a << " / " << c.b;
        // Asked again with the values swapped, as the answer may not depend on which of the two
        // comes first.
        EXPECT_EQ(cue::same_audio_file(c.sheet, c.b, c.a), c.same)
            << c.sheet << ": " << c.b << " / " << c.a;
    }
}

// Parsing stops at INDEX xx, so the lines of track 4 are not read. A track is stored once the
// start of a later one gives its end: track 2's index released track 1, but nothing released track
// 2.
TEST(cue_index, an_unreadable_index_number_ends_the_input) {
    fake_disk disk;
    disk.lengths["C:\\m\\a.wav"] = 600000;
    const auto tracks = disk.read(
        "FILE \"a.wav\" WAVE\n"
        "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"
        "TRACK 02 AUDIO\nINDEX 01 01:00:00\n"
        "TRACK 03 AUDIO\nINDEX xx 02:00:00\n"
        "TRACK 04 AUDIO\nINDEX 01 03:00:00\n");
    // Track 2 was still waiting for its end and is lost with the rest of the input.
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].number, 1);
    // Track 2 is lost, yet its index at 01:00:00 had already set the end of track 1.
    EXPECT_EQ(cue::length_ms(tracks[0]), 60000);
    EXPECT_EQ(tracks[1].number, 3) << "the current track is stored by the end step";
    // No index of track 3 was read, so it starts at 0 and runs to the end of the 600 s file. This
    // differs from a track with no INDEX line at all, which is skipped.
    EXPECT_EQ(cue::start_ms(tracks[1]), 0);
    EXPECT_EQ(cue::length_ms(tracks[1]), 600000);
}

// A FILE line after a TRACK line belongs to that track, so the FILE inside track 2 must not be
// taken for the audio of track 1.
TEST(cue_tracks, track_before_file_ends_each_track_with_its_own_file) {
    fake_disk disk;
    disk.lengths["C:\\m\\1.wav"] = 200000;
    disk.lengths["C:\\m\\2.wav"] = 300000;
    const auto tracks = disk.read(
        "TRACK 01 AUDIO\nFILE \"1.wav\" WAVE\nINDEX 01 00:00:00\n"
        "TRACK 02 AUDIO\nFILE \"2.wav\" WAVE\nINDEX 01 00:00:00\n");
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].file_name, "1.wav");
    // The next track starts in another file, so its start says nothing about this end and the
    // length is the whole of 1.wav. For the same reason the two are not seamless.
    EXPECT_EQ(cue::length_ms(tracks[0]), 200000);
    EXPECT_FALSE(tracks[0].seamless_next);
    EXPECT_EQ(tracks[1].file_name, "2.wav");
    EXPECT_EQ(cue::length_ms(tracks[1]), 300000);
}

// A track without an INDEX line has no place in the audio: it is skipped, and the tracks
// around it keep theirs. Tracks as number@start+length in seconds, and their file past a.wav.
TEST(cue_tracks, a_track_without_an_index_is_skipped_and_its_neighbours_keep_their_places) {
    // In the first case track 1 runs to the start of track 3 at 180 s, and track 3 has the
    // remaining 600 - 180 = 420 s. A track with just INDEX 00 does have a place: it starts at its
    // pregap, which also ends the track before it. FILE lines that spell the same path differently
    // leave the tracks in one file, so the lengths stay as if the line were not there.
    const struct {
        const char* name;
        const char* body;  // after FILE "a.wav", a file of 600 s; b.wav has 300 s
        const char* expected;
    } cases[] = {
        {"between two tracks",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"none\"\n"
         "TRACK 03 AUDIO\nINDEX 01 03:00:00\n",
         "1@0+180 3@180+420"},
        {"the last track",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 01:00:00\n"
         "TRACK 03 AUDIO\n",
         "1@0+60 2@60+540"},
        {"two in a row",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTRACK 03 AUDIO\n"
         "TRACK 04 AUDIO\nINDEX 01 02:00:00\n",
         "1@0+120 4@120+480"},
        {"the first track", "TRACK 01 AUDIO\nTRACK 02 AUDIO\nINDEX 01 01:00:00\n", "2@60+540"},
        {"the only track", "TRACK 01 AUDIO\nTITLE \"none\"\n", ""},
        {"one with only its pregap ends the track before there",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 01:00:00\n"
         "TRACK 03 AUDIO\nINDEX 01 03:00:00\n",
         "1@0+60 2@60+120 3@180+420"},
        {"the last one with only its pregap",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 01:00:00\n",
         "1@0+60 2@60+540"},
        {"a FILE line of the same file before the index",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nFILE \"a.wav\" WAVE\n"
         "INDEX 01 01:00:00\n",
         "1@0+60 2@60+540"},
        {"a FILE line naming the same file by its full path",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nFILE \"C:\\m\\a.wav\" WAVE\n"
         "INDEX 01 01:00:00\n",
         "1@0+60 2@60+540"},
        {"a FILE line naming the same file from the root of its drive",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nFILE \"\\m\\a.wav\" WAVE\n"
         "INDEX 01 01:00:00\n",
         "1@0+60 2@60+540"},
        // The track before lasts to the end of its own file.
        {"before a file of the same name in another folder",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nFILE \"sub\\a.wav\" WAVE\n"
         "TRACK 03 AUDIO\nINDEX 01 00:00:00\n",
         "1@0+600 3@0+300"},
        {"before another audio file",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nFILE \"b.wav\" WAVE\n"
         "TRACK 03 AUDIO\nINDEX 01 00:00:00\n",
         "1@0+600 3@0+300 in b.wav"},
    };
    for (const auto& c : cases) {
        fake_disk disk;
        disk.lengths["C:\\m\\a.wav"] = 600000;
        disk.lengths["C:\\m\\b.wav"] = 300000;
        // This file is also called a.wav, so the file name cannot tell it apart. Its 300 s against
        // the 600 s of the other one do.
        disk.lengths["C:\\m\\sub\\a.wav"] = 300000;
        std::string got;
        for (const cue::track& t : disk.read(std::string("FILE \"a.wav\" WAVE\n") + c.body)) {
            if (!got.empty()) got += ' ';
            // Dividing by 1000 loses nothing here, as the times in these cases are whole seconds.
            got += std::to_string(t.number) + '@' + std::to_string(cue::start_ms(t) / 1000) +
                   '+' + std::to_string(cue::length_ms(t) / 1000);
            if (t.file_name != "a.wav") got += " in " + t.file_name;
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// The mark settles the matter alone. Without it the text needs at least one multi-byte sequence
// and no invalid byte: pure ASCII is not reported as UTF-8, and a single bad byte outweighs valid
// sequences on both sides of it. A sequence cut off by the end of the text counts as invalid.
TEST(cue_encoding, utf8_by_its_mark_or_by_valid_multi_byte_sequences) {
    const struct {
        const char* name;
        std::string text;
        bool utf8;
        bool mark;
    } cases[] = {
        {"mark", "\xEF\xBB\xBFTITLE \"x\"", true, true},
        {"mark and nothing else", "\xEF\xBB\xBF", true, true},
        {"Cyrillic in UTF-8", "TITLE \"\xD0\x9F\xD1\x80\xD0\xB8\"", true, false},
        {"a four-byte sequence", "TITLE \"\xF0\x9D\x84\x9E\"", true, false},
        {"ASCII alone", "TITLE \"plain\"", false, false},
        {"Cyrillic in CP1251", "TITLE \"\xCF\xF0\xE8\"", false, false},
        {"Latin-1 e acute", "TITLE \"Caf\xE9\"", false, false},
        {"an overlong slash", "TITLE \"\xC0\xAF\"", false, false},
        {"a surrogate", "TITLE \"\xED\xA0\x80\"", false, false},
        {"past U+10FFFF", "TITLE \"\xF4\x90\x80\x80\"", false, false},
        {"cut at the end", "TITLE \"\xD0\x9F\xD1", false, false},
        // Past runs of ASCII read many bytes at a time, in every position.
        {"Cyrillic after a long ASCII run", std::string(70, 'a') + "\xD0\x9F", true, false},
        {"CP1251 after a long ASCII run", std::string(70, 'a') + "\xCF\xF0", false, false},
        {"CP1251 ending the first 32 bytes", std::string(31, 'a') + "\xE9" + std::string(40, 'b'),
         false, false},
        {"CP1251 between UTF-8 runs", "\xD0\x9F" + std::string(45, 'a') + "\xE9" +
                                          std::string(9, 'b') + "\xD0\x9F",
         false, false},
    };
    for (const auto& c : cases) {
        const cue::sheet_encoding encoding = cue::detect_sheet_encoding(exact_bytes(c.text).view());
        EXPECT_EQ(encoding.utf8, c.utf8) << c.name;
        EXPECT_EQ(encoding.byte_order_mark, c.mark) << c.name;
    }
}

// ASCII runs are passed 32 bytes at a time, the last 32 bytes of the text at once: a byte
// above 0x7F is seen wherever it falls against those blocks, in texts of exactly their size.
TEST(cue_encoding, a_byte_above_0x7f_counts_wherever_it_falls) {
    // The lengths lie below one block, and just under, at and just over one, two and three blocks
    // of 32, where the last block overlaps the one before or fits exactly.
    for (const std::size_t length : {2, 9, 31, 32, 33, 34, 40, 63, 64, 65, 66, 97}) {
        // Two bytes are placed at each position, so the last one is length - 2.
        for (std::size_t at = 0; at + 2 <= length; ++at) {
            std::string text(length, 'a');
            // Two bytes replace two, so the text keeps its length and the blocks stay where they
            // were.
            text.replace(at, 2, "\xD0\x9F");
            EXPECT_TRUE(cue::detect_sheet_encoding(exact_bytes(text).view()).utf8)
                << "UTF-8 at " << at << " of " << length;
            // Also past an earlier sequence, which the last block taken at once overlaps.
            const std::string after = "\xD0\x9F" + text.substr(2);
            // In UTF-8 0xE9 opens a three-byte sequence, so the letter put after it makes the text
            // invalid. That letter also overwrites the second byte of the old sequence, leaving
            // 0xE9 as the one byte above 0x7F.
            text[at] = '\xE9';
            text[at + 1] = 'a';
            EXPECT_FALSE(cue::detect_sheet_encoding(exact_bytes(text).view()).utf8)
                << "CP1251 at " << at << " of " << length;
            // At positions 0 and 1 the bad byte would overwrite the leading sequence that this
            // case depends on.
            if (at >= 2) {
                std::string mixed = after;
                // The valid sequence at the start remains, so the answer turns on whether the
                // later bad byte is seen.
                mixed[at] = '\xE9';
                mixed[at + 1] = 'a';
                EXPECT_FALSE(cue::detect_sheet_encoding(exact_bytes(mixed).view()).utf8)
                    << "CP1251 at " << at << " of " << length << " after UTF-8";
            }
        }
    }
}

// parse_sheet just sets the utf8 flag and hands the texts on in their original bytes; converting
// them is left to the function given to file_locations and assemble_tracks.
TEST(cue_encoding, a_utf8_sheet_is_marked_and_its_texts_left_for_the_resolver) {
    const cue::parsed_sheet utf8 = cue::parse_sheet(
        "PERFORMER \"\xD0\x91\"\nFILE \"\xD0\x90.wav\" WAVE\nTRACK 01 AUDIO\n"
        "TITLE \"\xD0\x92\"\nREM GENRE \xD0\x93\nINDEX 01 00:00:00\n",
        "C:\\m\\x.cue");
    EXPECT_TRUE(utf8.utf8);
    ASSERT_EQ(utf8.tracks.size(), 1u);
    EXPECT_EQ(utf8.tracks[0].title, "\xD0\x92");
    EXPECT_EQ(utf8.album_performer, "\xD0\x91");
    EXPECT_EQ(utf8.tracks[0].genre, "\xD0\x93");
    EXPECT_EQ(utf8.file_value(utf8.tracks[0]), "\xD0\x90.wav") << "the FILE value, to convert";
    // With a null conversion the FILE value goes into the path in its UTF-8 bytes.
    const std::vector<cue::audio_location> files =
        cue::file_locations(utf8, "C:\\m\\x.cue", nullptr);
    EXPECT_EQ(cue::named_location(files, utf8.tracks[0]).file_name, "\xD0\x90.wav");

    // An ANSI sheet's bytes are kept as they are.
    const cue::parsed_sheet ansi = cue::parse_sheet(
        "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"\xCF\xF0\xE8\"\nINDEX 01 00:00:00\n",
        "C:\\m\\x.cue");
    EXPECT_FALSE(ansi.utf8);
    ASSERT_EQ(ansi.tracks.size(), 1u);
    EXPECT_EQ(ansi.tracks[0].title, "\xCF\xF0\xE8");
}

// The records own their texts, each block as large as its text (what the cache counts):
// the sheet's bytes may go once the tracks are assembled.
TEST(cue_assembly, records_own_their_texts_without_room_to_spare) {
    // The sheet is held on the heap so that it can be overwritten and freed before the tracks are
    // checked.
    auto bytes = std::make_unique<std::string>(
        "PERFORMER \"The Band of the Album\"\nTITLE \"An Album of Many Songs\"\n"
        "REM GENRE \"Alternative Rock\"\nREM DATE \"1999, remastered 2011\"\n"
        "REM COMMENT \"ExactAudioCopy v1.0b3\"\nFILE \"The Album, whole.wav\" WAVE\n"
        "TRACK 01 AUDIO\nTITLE \"The first song of the album\"\nINDEX 01 00:00:00\n"
        "TRACK 02 AUDIO\nREM GENRE \"Progressive Rock Own\"\nINDEX 01 01:00:00\n");
    const std::string sheet = "C:\\Music\\Collections\\x.cue";
    std::vector<cue::track> tracks;
    {
        const cue::parsed_sheet parsed = cue::parse_sheet(*bytes, sheet);
        const std::vector<cue::audio_location> files = cue::file_locations(parsed, sheet, nullptr);
        cue::audio_lookup audio;
        // The sheet has one FILE line, so its first location serves both tracks. The entry has no
        // length, which this test does not look at.
        audio[files.at(0).directory + files.at(0).file_name].found = files.at(0);
        auto stored = cue::stored_tracks(cue::assemble_tracks(parsed, files, audio, nullptr));
        // The records are moved out of the inner scope, so that parsed, files and audio are
        // destroyed before the checks and cannot keep a text alive.
        for (auto& numbered : stored) tracks.push_back(std::move(numbered.second));
    }
    // Overwriting before freeing makes a text that still points into the sheet show up as a row of
    // x, even where freed memory would happen to keep its old bytes.
    std::fill(bytes->begin(), bytes->end(), 'x');
    bytes.reset();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].title, "The first song of the album");
    EXPECT_EQ(tracks[0].album, "An Album of Many Songs");
    EXPECT_EQ(tracks[0].album_performer, "The Band of the Album");
    EXPECT_EQ(tracks[0].genre, "Alternative Rock");
    EXPECT_EQ(tracks[0].date, "1999, remastered 2011");
    // A track's own REM GENRE takes the place of the sheet's.
    EXPECT_EQ(tracks[1].genre, "Progressive Rock Own");
    EXPECT_EQ(tracks[1].comment, "ExactAudioCopy v1.0b3");
    EXPECT_EQ(tracks[1].file_name, "The Album, whole.wav");
    EXPECT_EQ(tracks[1].performer, "The Band of the Album") << "the album performer filled in";
    // What both tracks take from the sheet or from their audio file is one block for both;
    // a track's own value is its own.
    for (const auto& [name, text] :
         {std::pair{"album", &cue::track::album}, {"album performer", &cue::track::album_performer},
          {"date", &cue::track::date}, {"comment", &cue::track::comment},
          {"directory", &cue::track::directory}, {"file name", &cue::track::file_name}}) {
        // Checked first because two null blocks would compare equal and pass for a shared one.
        EXPECT_NE((tracks[0].*text).block(), nullptr) << name;
        EXPECT_EQ((tracks[0].*text).block(), (tracks[1].*text).block()) << name;
    }
    // Track 1 has the sheet's genre and track 2 its own, so these may not be one block.
    EXPECT_NE(tracks[0].genre.block(), tracks[1].genre.block());
    for (const cue::track& t : tracks) {
        for (const std::string* text :
             {&t.title, &t.performer, &t.album.str(), &t.album_performer.str(), &t.genre.str(),
              &t.date.str(), &t.comment.str(), &t.directory.str(), &t.file_name.str()}) {
            // Common standard libraries keep up to 15 characters inside the string object and
            // report a capacity of 15 whatever the size. Exactness can be asked of longer texts
            // alone, such as "Alternative Rock" with its 16.
            if (text->size() > 15) {
                EXPECT_EQ(text->capacity(), text->size()) << *text;
            }
        }
    }
}

// Audio files of one folder share its block, line after line; each keeps its own name.
TEST(cue_assembly, audio_files_of_one_folder_share_its_text) {
    const std::string sheet = "C:\\Music\\Collections of long names\\x.cue";
    const cue::parsed_sheet parsed = cue::parse_sheet(
        "FILE \"one.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
        "FILE \"two.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
        "FILE \"Other\\three.wav\" WAVE\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n",
        sheet);
    const std::vector<cue::audio_location> files = cue::file_locations(parsed, sheet, nullptr);
    cue::audio_lookup audio;
    // Each file is entered as found, without a length; otherwise its track would be dropped and
    // the count below would fail.
    for (const cue::audio_location& file : files) audio[file.directory + file.file_name].found = file;
    const std::vector<cue::track> tracks = cue::assemble_tracks(parsed, files, audio, nullptr);
    ASSERT_EQ(tracks.size(), 3u);
    // The same block and not just equal text: the directory of the second FILE line must reuse
    // that of the first.
    EXPECT_EQ(tracks[0].directory.block(), tracks[1].directory.block());
    EXPECT_EQ(tracks[2].directory, "C:\\Music\\Collections of long names\\Other\\");
    EXPECT_NE(tracks[0].file_name.block(), tracks[1].file_name.block());
    EXPECT_EQ(tracks[1].file_name, "two.wav");
}

// A UTF-8 sheet's texts and FILE values go through the conversion handed in, the FILE value
// before its path is worked out; an ANSI sheet's bytes are kept.
TEST(cue_assembly, the_conversion_makes_every_text_of_a_utf8_sheet) {
    // The brackets make a conversion visible and countable: a text that was passed over has none,
    // and one converted twice would have two pairs.
    const auto bracketed = [](std::string_view text) { return "[" + std::string(text) + "]"; };
    // The body is plain ASCII, so the same bytes count as ANSI alone and as UTF-8 once the mark is
    // put before them.
    const std::string body =
        "PERFORMER \"Band\"\nTITLE \"Album\"\nREM GENRE Rock\nREM DATE 1999\n"
        "REM COMMENT Rip\nFILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"Song\"\n"
        "PERFORMER \"Singer\"\nREM COMMENT Own\nINDEX 01 00:00:00\n"
        "TRACK 02 AUDIO\nINDEX 01 01:00:00\n";
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"UTF-8", "\xEF\xBB\xBF" + body,
         "[Song]/[Singer]/[Album]/[Band]/[Rock]/[1999]/[Own] C:\\m\\[a.wav]; "
         "/[Band]/[Album]/[Band]/[Rock]/[1999]/[Rip] C:\\m\\[a.wav]; "},
        {"ANSI", body,
         "Song/Singer/Album/Band/Rock/1999/Own C:\\m\\a.wav; "
         "/Band/Album/Band/Rock/1999/Rip C:\\m\\a.wav; "},
    };
    for (const auto& c : cases) {
        // The expected C:\m\[a.wav] shows the order: the value is converted first and then joined
        // to the sheet's folder, which is not converted. Track 2 has no title, and that stays
        // empty instead of becoming a pair of brackets.
        const cue::parsed_sheet parsed = cue::parse_sheet(c.text, "C:\\m\\x.cue");
        const std::vector<cue::audio_location> files =
            cue::file_locations(parsed, "C:\\m\\x.cue", bracketed);
        cue::audio_lookup audio;
        for (const cue::audio_location& named : files) {
            // The keys are made from the converted locations, so assemble_tracks must be given the
            // same files and the same conversion to find them again.
            audio[named.directory + named.file_name].found = named;
        }
        std::string got;
        for (const auto& numbered :
             cue::stored_tracks(cue::assemble_tracks(parsed, files, audio, bracketed))) {
            const cue::track& t = numbered.second;
            got += t.title + '/' + t.performer + '/' + t.album + '/' + t.album_performer + '/' +
                   t.genre + '/' + t.date + '/' + t.comment + ' ' + t.directory + t.file_name +
                   "; ";
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Remarks before the first track belong to the sheet and fill in what a track lacks; those inside
// a track count for that track alone. REM DISCID is passed over.
TEST(cue_remarks, genre_date_and_comment_of_the_sheet_and_of_its_tracks) {
    fake_disk disk;
    disk.lengths["C:\\m\\a.wav"] = 600000;
    const auto tracks = disk.read(
        "REM GENRE \"Alternative Rock\"\r\n"
        "REM DATE 1991\r\n"
        "REM COMMENT \"ExactAudioCopy v0.95b4\"\r\n"
        "REM DISCID 860B640B\r\n"
        "FILE \"a.wav\" WAVE\r\n"
        "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
        "  TRACK 02 AUDIO\r\n    REM GENRE Shoegaze  \r\n    REM DATE 2011/04/05\r\n"
        "    REM COMMENT   bare words, kept whole \r\n    INDEX 01 01:00:00\r\n"
        "  TRACK 03 AUDIO\r\n    REM\r\n    INDEX 01 02:00:00\r\n");
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].genre, "Alternative Rock");
    EXPECT_EQ(tracks[0].date, "1991");
    EXPECT_EQ(tracks[0].comment, "ExactAudioCopy v0.95b4");
    // The blanks after a bare value are cut off; inside the comment below, the comma and the
    // spaces between words stay.
    EXPECT_EQ(tracks[1].genre, "Shoegaze");
    EXPECT_EQ(tracks[1].date, "2011/04/05");
    EXPECT_EQ(tracks[1].comment, "bare words, kept whole");
    EXPECT_EQ(tracks[2].genre, "Alternative Rock") << "the sheet's, not the track before's";
    EXPECT_EQ(cue::start_ms(tracks[2]), 120000) << "a bare REM takes nothing from the next line";
}

// The names after REM are whole words in any case of their letters, also where the input
// ends right after them; the track's genre, date and comment as "genre/date/comment".
TEST(cue_remarks, only_whole_names_count_up_to_the_end_of_the_input) {
    // As with the keywords, "-" means the remark was not seen and an empty part that it came
    // without a value, so REM dAtE gives "-//-". The name must stand on the same line as REM: a
    // GENRE on the next line does not count. REM and the name must also be separate words.
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"REM GENRE Rock", "Rock/-/-"},
        {"rem genre\tRock", "Rock/-/-"},
        {"REM  \tGenre \"Hard Rock\"", "Hard Rock/-/-"},
        {"REM DATE 1999", "-/1999/-"},
        {"REM dAtE", "-//-"},
        {"REM COMMENT Rip", "-/-/Rip"},
        {"REM COMMENT", "-/-/"},
        {"REM COMMENTS Rip", "-/-/-"},
        {"REM COMMEN Rip", "-/-/-"},
        {"REM GENRES Rock", "-/-/-"},
        {"REM GENR", "-/-/-"},
        {"REM DATEX 1999", "-/-/-"},
        {"REM DAT", "-/-/-"},
        {"REM DISCID 860B640B", "-/-/-"},
        {"REM", "-/-/-"},
        {"REM ", "-/-/-"},
        {"REM\nGENRE Rock", "-/-/-"},
        {"REMGENRE Rock", "-/-/-"},
    };
    for (const auto& c : cases) {
        const std::string got = track_after(c.line, [](const cue::parsed_track& t) {
            std::string remarks;
            // The three values are optionals, which is what keeps a remark without a value apart
            // from one that is not there.
            for (const auto& value : {t.genre, t.date, t.comment}) {
                if (!remarks.empty()) remarks += '/';
                remarks += value ? std::string(*value) : "-";
            }
            return remarks;
        });
        EXPECT_EQ(got, c.expected) << c.line;
    }
}

TEST(cue_sheet_named_audio, is_allowed_only_for_a_sheet_with_one_audio_file) {
    // Naming the same file twice still counts as one, while a sheet without a FILE line has none
    // and gives false. In the last case the literal is split after the mark because the F of FILE
    // would otherwise be read as another hex digit of \xBF.
    const struct {
        const char* name;
        const char* sheet;
        bool single;
    } cases[] = {
        {"one audio file", "FILE \"CD1.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                           "FILE \"CD1.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 01:00:00\n", true},
        {"two audio files", "FILE \"CD1.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                            "FILE \"CD2.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n", false},
        {"no audio file", "TRACK 01 AUDIO\nINDEX 01 00:00:00\n", false},
        {"one, after a byte order mark",
         "\xEF\xBB\xBF" "FILE \"CD1.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cue::names_one_audio_file(c.sheet), c.single) << c.name;
    }
}

// Whether audio exists is asked per file: a track whose file is missing is dropped
// without moving the ends of the tracks around it.
TEST(cue_missing_audio, drops_only_the_tracks_of_the_missing_file) {
    // b.wav is left out of the disk on purpose. Track 2 has its pregap in a.wav but its INDEX 01
    // in b.wav, so it counts as a track of b.wav and goes together with track 3.
    fake_disk disk;
    disk.lengths["C:\\m\\a.wav"] = 300000;
    disk.lengths["C:\\m\\c.wav"] = 200000;
    const auto tracks = disk.read(
        "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
        "TRACK 02 AUDIO\nINDEX 00 01:00:00\n"
        "FILE \"b.wav\" WAVE\nINDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 01 01:00:00\n"
        "FILE \"c.wav\" WAVE\nTRACK 04 AUDIO\nINDEX 01 00:00:00\n");
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].number, 1);
    // The pregap at 01:00:00 still ends track 1, although the track it belongs to is dropped;
    // without it the length would be the full 300000.
    EXPECT_EQ(cue::length_ms(tracks[0]), 60000) << "ends at the pregap of track 2";
    EXPECT_FALSE(tracks[0].seamless_next);
    EXPECT_EQ(tracks[1].number, 4);
    EXPECT_EQ(cue::length_ms(tracks[1]), 200000);
}

// Unlike parse_sheet, this listing takes TRACK in capitals only, so track 4 is missing from the
// result. Just neighbouring repeats are merged: the second 2 goes, while the later 1 stays. A
// number that cannot be read is listed as 0, and 07 as 7.
TEST(cue_list, track_numbers_in_file_order_with_adjacent_repeats_collapsed) {
    EXPECT_EQ(cue::list_track_numbers("TRACK 1\nTRACK 2\n  TRACK 2 AUDIO\nTRACK 3\nTRACK 1\n"
                                      "track 4\nTRACK x\nTRACK 07\n"),
              (std::vector<int>{1, 2, 3, 1, 0, 7}));
    EXPECT_TRUE(cue::list_track_numbers("track 1\ntrack 2\n").empty());
    EXPECT_EQ(cue::list_track_numbers("\xEF\xBB\xBFTRACK 1\nTRACK 2\n"),
              (std::vector<int>{1, 2}));
}

// Bad input: nothing crashes and nothing takes longer than a pass over the bytes.
TEST(cue_bad_input, garbage_nul_bytes_long_lines_and_many_tracks) {
    fake_disk disk;
    disk.lengths["C:\\m\\a.wav"] = 1000000;

    std::string garbage;
    // A fixed seed makes the same megabyte of bytes in each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    unsigned state = 12345;
    for (int i = 0; i < 1 << 20; ++i) {
        state = state * 1103515245 + 12345;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        garbage += static_cast<char>(state >> 24);
    }
    // The result is not looked at: random bytes promise no particular tracks, and the point is
    // that the call returns.
    disk.read(garbage);
    const char nul_sheet[] = "FILE \"a.wav\"\0\0 WAVE\nTRACK\0 01\nINDEX 01 \0:00:00\n";
    // The size is passed because a string built from the pointer alone would stop at the first
    // NUL, right after the file name. The 1 taken off is the literal's own terminator.
    disk.read(std::string(nul_sheet, sizeof nul_sheet - 1));

    const std::string long_line = "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"" +
                                  std::string(1 << 20, 'x') + "\"\nINDEX 01 00:00:00\n";
    const auto long_title = disk.read(long_line);
    ASSERT_EQ(long_title.size(), 1u);
    // The title comes back whole, so a value has no length limit at least up to a megabyte.
    EXPECT_EQ(long_title[0].title.size(), 1u << 20);

    // The quote is never closed, so the search for its end runs through the whole megabyte to the
    // end of the input. The track has its index already and must remain.
    const auto cut_value = disk.read("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                     "TITLE \"cut inside the value" + std::string(1 << 20, 'y'));
    ASSERT_EQ(cut_value.size(), 1u);

    std::string many = "FILE \"a.wav\" WAVE\n";
    // Track n starts at n frames, written as seconds and frames: 160 becomes 00:2:10. The last is
    // 00:133:25, so this also relies on seconds above 59 being accepted.
    for (int n = 1; n <= 10000; ++n) {
        many += "TRACK " + std::to_string(n) + " AUDIO\nINDEX 01 00:" +
                std::to_string(n / 75) + ":" + std::to_string(n % 75) + "\n";
    }
    const auto tracks = disk.read(many);
    ASSERT_EQ(tracks.size(), 10000u);
    EXPECT_EQ(tracks.back().number, 10000);
    // The last track starts at 10000 * 1000 / 75 = 133333 ms and runs to the end of the file,
    // which leaves 866667 ms.
    EXPECT_EQ(cue::length_ms(tracks.back()), 1000000 - cue::start_ms(tracks.back()));
}

}  // namespace
