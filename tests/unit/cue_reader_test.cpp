// The CUE text rules, read from memory with audio files that "exist" by name: the scanner
// (times, values, numbers), the path table, and what bad input does.
#include "sheets/cue_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Audio files by full path with their lengths; every other file is missing.
struct fake_disk {
    std::map<std::string, int> lengths;
    std::vector<cue::data> stored;

    cue::sheet_reader_hooks hooks() {
        cue::sheet_reader_hooks h;
        h.check_audio_file = [this](cue::data& d) {
            return lengths.count(d.directory + d.file_name) > 0;
        };
        h.audio_length = [this](const std::string& path) {
            const auto it = lengths.find(path);
            return it == lengths.end() ? -1 : it->second;
        };
        h.store = [this](const cue::data& d) { stored.push_back(d); };
        return h;
    }

    std::vector<cue::data> read(const std::string& text,
                                const std::string& sheet = "C:\\m\\x.cue") {
        stored.clear();
        cue::read_sheet_text(text, sheet, hooks());
        return stored;
    }
};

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
        disk.lengths["C:\\m\\a.wav"] = 1;
        const auto tracks = disk.read(std::string("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\n") +
                                      "INDEX 01 " + c.time + "\n");
        ASSERT_EQ(tracks.size(), 1u) << c.time;
        EXPECT_EQ(tracks[0].start, c.ms) << c.time;
    }
}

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
    EXPECT_EQ(tracks[0].performer, "Who");
    EXPECT_EQ(tracks[1].title, "");
    EXPECT_EQ(tracks[1].performer, "On the next line") << "white space includes line ends";
    EXPECT_EQ(tracks[1].start, 400);
}

TEST(cue_values, a_value_cut_by_the_end_of_the_input_is_empty) {
    fake_disk disk;
    disk.lengths["C:\\m\\a.wav"] = 1000;
    const auto tracks =
        disk.read("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTITLE \"cut");
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].title, "");
}

TEST(cue_keywords, any_case_but_a_byte_order_mark_hides_the_first_line) {
    fake_disk disk;
    disk.lengths["C:\\m\\a.wav"] = 1000;
    const auto lower = disk.read("file \"a.wav\" wave\ntrack 1 audio\ntitle \"t\"\nindex 01 0:1:0\n");
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(lower[0].title, "t");
    EXPECT_EQ(lower[0].start, 1000);

    const auto with_mark = disk.read("\xEF\xBB\xBFTITLE \"Album\"\nFILE \"a.wav\" WAVE\n"
                                     "TRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    ASSERT_EQ(with_mark.size(), 1u);
    EXPECT_EQ(with_mark[0].album, "") << "the first word is the mark and TITLE";
}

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
        EXPECT_EQ(audio.directory, c.directory) << c.sheet << " + " << c.value;
        EXPECT_EQ(audio.file_name, c.file_name) << c.sheet << " + " << c.value;
    }
}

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
    EXPECT_EQ(tracks[0].length, 60000);
    EXPECT_EQ(tracks[1].number, 3) << "the current track is stored by the end step";
    EXPECT_EQ(tracks[1].start, 0);
    EXPECT_EQ(tracks[1].length, 600000);
}

TEST(cue_tracks, track_before_file_ends_each_track_with_its_own_file) {
    fake_disk disk;
    disk.lengths["C:\\m\\1.wav"] = 200000;
    disk.lengths["C:\\m\\2.wav"] = 300000;
    const auto tracks = disk.read(
        "TRACK 01 AUDIO\nFILE \"1.wav\" WAVE\nINDEX 01 00:00:00\n"
        "TRACK 02 AUDIO\nFILE \"2.wav\" WAVE\nINDEX 01 00:00:00\n");
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].file_name, "1.wav");
    EXPECT_EQ(tracks[0].length, 200000);
    EXPECT_FALSE(tracks[0].seamless_next);
    EXPECT_EQ(tracks[1].file_name, "2.wav");
    EXPECT_EQ(tracks[1].length, 300000);
}

TEST(cue_list, track_numbers_in_file_order_with_adjacent_repeats_collapsed) {
    std::istringstream sheet("TRACK 1\nTRACK 2\n  TRACK 2 AUDIO\nTRACK 3\nTRACK 1\ntrack 4\n"
                             "TRACK x\nTRACK 07\n");
    EXPECT_EQ(cue::list_track_numbers(sheet), (std::vector<int>{1, 2, 3, 1, 0, 7}));
    std::istringstream lower("track 1\ntrack 2\n");
    EXPECT_TRUE(cue::list_track_numbers(lower).empty());
}

// Bad input: nothing crashes and nothing takes longer than a pass over the bytes.
TEST(cue_bad_input, garbage_nul_bytes_long_lines_and_many_tracks) {
    fake_disk disk;
    disk.lengths["C:\\m\\a.wav"] = 1000000;

    std::string garbage;
    unsigned state = 12345;
    for (int i = 0; i < 1 << 20; ++i) {
        state = state * 1103515245 + 12345;
        garbage += static_cast<char>(state >> 24);
    }
    disk.read(garbage);
    const char nul_sheet[] = "FILE \"a.wav\"\0\0 WAVE\nTRACK\0 01\nINDEX 01 \0:00:00\n";
    disk.read(std::string(nul_sheet, sizeof nul_sheet - 1));

    const std::string long_line = "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"" +
                                  std::string(1 << 20, 'x') + "\"\nINDEX 01 00:00:00\n";
    const auto long_title = disk.read(long_line);
    ASSERT_EQ(long_title.size(), 1u);
    EXPECT_EQ(long_title[0].title.size(), 1u << 20);

    const auto cut_value = disk.read("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                     "TITLE \"cut inside the value" + std::string(1 << 20, 'y'));
    ASSERT_EQ(cut_value.size(), 1u);

    std::string many = "FILE \"a.wav\" WAVE\n";
    for (int n = 1; n <= 10000; ++n) {
        many += "TRACK " + std::to_string(n) + " AUDIO\nINDEX 01 00:" +
                std::to_string(n / 75) + ":" + std::to_string(n % 75) + "\n";
    }
    const auto tracks = disk.read(many);
    ASSERT_EQ(tracks.size(), 10000u);
    EXPECT_EQ(tracks.back().number, 10000);
    EXPECT_EQ(tracks.back().length, 1000000 - tracks.back().start);
}

}  // namespace
