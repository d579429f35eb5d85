#include "core/track_address.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/track_assembly.h"

namespace {

struct address_case {
    const char* name;
    bool flac;  // unpack_flac_files
    bool is_address;
    const char* sheet_path;
    int number;
};

const address_case address_cases[] = {
    {"C:\\a.cue,3", false, true, "C:\\a.cue", 3},
    {"C:\\a.CUE,12", false, true, "C:\\a.CUE", 12},
    {"C:\\a.cue", false, false, "C:\\a.cue", -1},
    {"C:\\a.cue,", false, true, "C:\\a.cue,", -1},
    {"C:\\a.cue,0", false, true, "C:\\a.cue,0", -1},
    {"C:\\b.flac,2", false, false, "C:\\b.flac", 2},
    {"C:\\b.flac,2", true, true, "C:\\b.flac", 2},
    {"C:\\b.FLAC,2", true, true, "C:\\b.FLAC", 2},
    {".cue,1", false, true, ".cue", 1},
    {"cue,1", false, false, "cue", 1},
    {".flac,1", true, true, ".flac", 1},
    {"flac,1", true, false, "flac", 1},
    {"C:\\a.cue,1,2", false, false, "C:\\a.cue,1", 2},
    {"C:\\m,x\\a.cue,4", false, true, "C:\\m,x\\a.cue", 4},
    {"C:\\a.mp3,3", false, false, "C:\\a.mp3", 3},
    {"", false, false, "", -1},
    {"123", false, false, "123", -1},
    {",5", false, false, "", 5},
    {"C:\\a.cue,007", false, true, "C:\\a.cue", 7},
    // Only digits that end the name make a number.
    {"C:\\a.cue,-5", false, false, "C:\\a.cue,-5", -1},
    {"C:\\a.cue, 7", false, false, "C:\\a.cue, 7", -1},
    {"C:\\a.cue,+4", false, false, "C:\\a.cue,+4", -1},
    {"C:\\a.cue,4x", false, false, "C:\\a.cue,4x", -1},
    {"C:\\a.cue,x4", false, false, "C:\\a.cue,x4", -1},
    {"C:\\a.cue,4 ", false, false, "C:\\a.cue,4 ", -1},
    // Commas and digits in a folder or in the sheet's name leave a whole sheet.
    {"C:\\Vivaldi, 4 Seasons\\Album.cue", false, false, "C:\\Vivaldi, 4 Seasons\\Album.cue",
     -1},
    {"C:\\Live,1999.cue", false, false, "C:\\Live,1999.cue", -1},
    {"C:\\Vol,2\\a.cue", false, false, "C:\\Vol,2\\a.cue", -1},
    {"C:\\Vol,2.flac", true, false, "C:\\Vol,2.flac", -1},
    {"C:\\Vol,2.cue,3", false, true, "C:\\Vol,2.cue", 3},
    {"C:\\Vivaldi, 4 Seasons\\Album.cue,12", false, true, "C:\\Vivaldi, 4 Seasons\\Album.cue",
     12},
    // Beyond 32 bits the number saturates.
    {"C:\\a.cue,99999999999999999999", false, true, "C:\\a.cue", INT_MAX},
    {"C:\\a.cue,2147483648", false, true, "C:\\a.cue", INT_MAX},
};

void PrintTo(const address_case& c, std::ostream* out) {
    *out << '"' << c.name << '"' << (c.flac ? " with FLAC sheets" : "");
}

class track_address : public ::testing::TestWithParam<address_case> {};

std::wstring widen(const char* text) { return std::wstring(text, text + std::strlen(text)); }

TEST_P(track_address, is_recognised_in_both_encodings) {
    const address_case& c = GetParam();
    EXPECT_EQ(cue::is_track_address(c.name, c.flac), c.is_address) << c.name;
    EXPECT_EQ(cue::is_track_address(widen(c.name).c_str(), c.flac), c.is_address) << c.name;
}

TEST_P(track_address, splits_at_the_last_comma) {
    const address_case& c = GetParam();
    const cue::split_address split = cue::split_track_address(c.name);
    EXPECT_EQ(split.sheet_path, c.sheet_path) << c.name;
    EXPECT_EQ(split.number, c.number) << c.name;
    // The view splits the name alone: digits past its end in the same buffer are no part
    // of the number.
    const std::string followed = std::string(c.name) + "7";
    const cue::address_view view =
        cue::split_track_address_view(std::string_view(followed).substr(0, followed.size() - 1));
    EXPECT_EQ(view.sheet_path, c.sheet_path) << c.name;
    EXPECT_EQ(view.number, c.number) << c.name;
}

INSTANTIATE_TEST_SUITE_P(table, track_address, ::testing::ValuesIn(address_cases));

TEST(track_address_absent, a_null_name_is_no_address) {
    EXPECT_FALSE(cue::is_track_address(static_cast<const char*>(nullptr), true));
    EXPECT_FALSE(cue::is_track_address(static_cast<const wchar_t*>(nullptr), true));
}

// Digits of other scripts, full-width and superscript digits are no digits in either form.
TEST(track_address_wide, takes_ascii_digits_only) {
    for (const wchar_t* name :
         {L"C:\\a.cue,\uFF11", L"C:\\a.cue,\u0663", L"C:\\a.cue,\u00B2", L"C:\\a.cue,1\uFF12"}) {
        EXPECT_FALSE(cue::is_track_address(name, false));
    }
    EXPECT_FALSE(cue::is_track_address("C:\\a.cue,\xd9\xa3", false));
    EXPECT_FALSE(cue::is_track_address("C:\\a.cue,\xb2", false));
    EXPECT_EQ(cue::split_track_address("C:\\a.cue,\xb2").number, -1);
}

TEST(make_track_address, joins_path_comma_and_plain_decimal) {
    EXPECT_EQ(cue::make_track_address("C:\\Music\\Album.cue", 3), "C:\\Music\\Album.cue,3");
    EXPECT_EQ(cue::make_track_address("C:\\Music\\Album.cue", 10), "C:\\Music\\Album.cue,10");
    for (int n : {1, 9, 42, 99, 170}) {
        const std::string address = cue::make_track_address("D:\\x\\y.cue", n);
        EXPECT_TRUE(cue::is_track_address(address.c_str(), false));
        EXPECT_EQ(cue::split_track_address(address).number, n);
        EXPECT_EQ(cue::split_track_address(address).sheet_path, "D:\\x\\y.cue");
    }
}

TEST(track_records, a_new_record_is_track_1_at_0_with_no_length) {
    const cue::track idle;
    EXPECT_EQ(idle.number, 1);
    EXPECT_EQ(cue::start_ms(idle), 0);
    EXPECT_EQ(cue::length_ms(idle), -1);
}

TEST(track_records, stored_tracks_keep_the_first_of_a_number_and_the_album_performer) {
    std::vector<cue::track> tracks(4);
    const struct {
        int number;
        const char* title;
        const char* performer;
    } given[] = {{2, "first 2", ""}, {1, "one", "Guest"}, {2, "second 2", "Other"}, {3, "", ""}};
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        tracks[i].number = given[i].number;
        tracks[i].title = given[i].title;
        tracks[i].performer = given[i].performer;
        tracks[i].album_performer = "Album Artist";
    }
    const std::map<int, cue::track> stored = cue::stored_tracks(tracks);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.at(1).performer, "Guest");
    EXPECT_EQ(stored.at(2).title, "first 2");
    EXPECT_EQ(stored.at(2).performer, "Album Artist");
    EXPECT_EQ(stored.at(3).performer, "Album Artist");
}

}  // namespace
