// Sheets read from FLAC files on disk: files made by the flac tools at build time, and
// files built byte by byte for what the tools refuse to make.
#include "core/flac_reader.h"
#include "core/cue_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "tests/fixtures/flac_bytes.h"

namespace {

using fixture::flac_block;
using fixture::flac_block_header;
using fixture::flac_track;
using fixture::little_endian32;

std::string tool_made(const std::string& name) { return test::flac_fixture(name); }

// Start and length are in milliseconds. A length of -1 means that it is not known.
struct placed_track {
    int number;
    int start;
    int length;
};

// The front index is the first numbered one, as a pregap's index 0 is not stored. front() needs an
// index to be there, which holds because a track without a numbered index does not get into the
// sheet.
int track_start(const cue::flac_track& t) { return cue::position_ms(t.indexes.front()); }

// The end is where the next track by position starts, or the end of the stream for the last one.
int track_length(const cue::flac_track& t) { return cue::length_ms(t.indexes.front(), t.end); }

// As the tracks are stored: the album artist for a track that names none.
const std::u16string& performer_shown(const cue::flac_sheet& s, const cue::flac_track& t) {
    // Both branches are strings inside the sheet, so the result is a reference into it and must
    // not outlive the sheet.
    return t.performer.empty() ? s.artist : t.performer;
}

void expect_tracks(const cue::flac_sheet& s, const std::vector<placed_track>& expected) {
    // Guards the walk below from running past the end of the map. A failed ASSERT leaves only this
    // helper, so the calling test goes on.
    ASSERT_EQ(s.tracks.size(), expected.size());
    auto entry = s.tracks.begin();
    // The map runs in order of track number, so the expected list must be in ascending number
    // order even where the positions are not.
    for (const placed_track& track : expected) {
        EXPECT_EQ(entry->first, track.number);
        EXPECT_EQ(entry->second.number, track.number);
        EXPECT_EQ(track_start(entry->second), track.start) << "track " << track.number;
        EXPECT_EQ(track_length(entry->second), track.length) << "track " << track.number;
        ++entry;
    }
}

// Uses EXPECT because ASSERT is not allowed in a function that returns a value. On failure the
// caller still gets a vector, which then fails its own comparison.
std::vector<int> listed(const std::string& path) {
    std::vector<int> numbers;
    EXPECT_TRUE(cue::list_flac_tracks(path, numbers)) << path;
    return numbers;
}

// The last flag marks the final metadata block. A reader goes on to another block header until it
// meets that flag, so a well-formed file needs it on its closing block.
std::string streaminfo(std::uint32_t rate, std::uint64_t samples, bool last = false) {
    return flac_block(fixture::flac_streaminfo, fixture::flac_streaminfo_body(rate, samples),
                      last);
}

std::string cuesheet(const std::vector<flac_track>& tracks, bool last = false) {
    return flac_block(fixture::flac_cuesheet, fixture::flac_cuesheet_body(tracks), last);
}

std::string comments(const std::vector<std::string>& list, bool last = false) {
    return flac_block(fixture::flac_vorbis_comment, fixture::flac_comment_body(list), last);
}

// Serves as a harmless closing block after a block under test, so that further bytes follow that
// block in the file.
std::string padding(bool last) {
    return flac_block(fixture::flac_padding, std::string(32, '\0'), last);
}

// Tracks 1 and 2 of the ten-minute album: the second with a pregap.
const std::vector<flac_track> album_tracks = {
    {0, 1, {{0, 1}}},
    {11760000, 2, {{0, 0}, {147000, 1}}},
    {26460000, 170, {}},
};

TEST(flac_tool_made, the_lead_out_is_no_track_and_the_pregap_no_start) {
    const auto read = cue::read_flac_sheet(tool_made("ten_minutes.flac"));
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    // Track 2 starts at its index 1, not at its pregap; the pregap's time counts towards track 1.
    // The lead-out only marks the end and yields no third entry.
    expect_tracks(s, {{1, 0, 270000}, {2, 270000, 330000}});
    EXPECT_EQ(listed(tool_made("ten_minutes.flac")), (std::vector<int>{1, 2}));
}

TEST(flac_tool_made, comments_name_album_artist_and_tracks) {
    const auto read = cue::read_flac_sheet(tool_made("ten_minutes.flac"));
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    EXPECT_TRUE(s.album_set);
    // The last character lies beyond U+FFFF, so it takes four bytes in the file's UTF-8 and a
    // surrogate pair of two units in the u16string.
    EXPECT_EQ(s.album, u"\u00DCn\u00EFc\u00F8d\u00E9 \U0001D11E");
    EXPECT_TRUE(s.artist_set);
    EXPECT_EQ(s.artist, u"X");
    const cue::flac_track& one = s.tracks.at(1);
    const cue::flac_track& two = s.tracks.at(2);
    EXPECT_EQ(performer_shown(s, one), u"P1");
    EXPECT_EQ(one.title, u"A");
    // Track 2 names no artist, so the album artist "X" is shown; track 1 keeps its own "P1".
    EXPECT_EQ(performer_shown(s, two), u"X");
    EXPECT_EQ(two.title, u"");
    // TITLE12 and TITLE5 name tracks the CUESHEET lacks.
    EXPECT_EQ(s.tracks.count(12), 0u);
    EXPECT_EQ(s.tracks.count(5), 0u);
}

TEST(flac_tool_made, tracks_are_timed_by_position_and_data_tracks_left_out) {
    // Tracks 1, 2, 3 at 0, 300 and 120 s of 400 s; a data track 4 at 360 s; track 5
    // with a pregap only.
    const auto read = cue::read_flac_sheet(tool_made("reordered.flac"));
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    // By position the order is 1, 3, 2. Track 1 ends at 120 s where track 3 starts, track 3 at 300
    // s where track 2 starts, and track 2 at the end of the stream, 400 - 300 = 100 s. The data
    // track at 360 s does not cut track 2 short.
    expect_tracks(s, {{1, 0, 120000}, {2, 300000, 100000}, {3, 120000, 180000}});
    EXPECT_EQ(listed(tool_made("reordered.flac")), (std::vector<int>{1, 2, 3}));
}

TEST(flac_tool_made, a_repeated_track_number_keeps_its_first_track) {
    // Track 1 at 0, track 2 at 60 s, track 1 again at 300 s of 400 s.
    const auto read = cue::read_flac_sheet(tool_made("repeated.flac"));
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    // The second track 1 at 300 s is dropped before lengths are worked out, so track 2 runs on to
    // the end of the stream: 400 - 60 = 340 s.
    expect_tracks(s, {{1, 0, 60000}, {2, 60000, 340000}});
    // The index of the repeated entry must not be added to the first one.
    EXPECT_EQ(s.tracks.at(1).indexes.size(), 1u);
    EXPECT_EQ(listed(tool_made("repeated.flac")), (std::vector<int>{1, 2}));
}

TEST(flac_tool_made, a_file_without_cuesheet_has_tags_but_no_tracks) {
    const auto read = cue::read_flac_sheet(tool_made("tags_only.flac"));
    // A file without a track list is a success with an empty map, unlike a damaged file, which
    // gives no sheet at all. The listing makes the same distinction: true with no numbers.
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    EXPECT_TRUE(s.tracks.empty());
    EXPECT_EQ(s.album, u"Only");
    EXPECT_EQ(s.artist, u"Someone");
    EXPECT_TRUE(listed(tool_made("tags_only.flac")).empty());
}

TEST(flac_tool_made, a_sheet_kept_in_a_tag_places_and_names_the_tracks) {
    const auto read = cue::read_flac_sheet(tool_made("tag_sheet.flac"));
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    // The three lengths add up to 60000 ms. CUE times count 75 frames to the second, and 45493 ms
    // is 45 s and 37 frames, rounded down.
    expect_tracks(s, {{1, 0, 21000}, {2, 21000, 24493}, {3, 45493, 14507}});
    EXPECT_EQ(s.tracks.at(1).title, u"First From The Tag");
    EXPECT_EQ(s.tracks.at(2).title, u"Numbered") << "a numbered tag names first";
    EXPECT_EQ(s.tracks.at(3).title, u"Third From The Tag");
    EXPECT_EQ(performer_shown(s, s.tracks.at(2)), u"Tag Guest");
    EXPECT_EQ(performer_shown(s, s.tracks.at(3)), u"Tag Sheet Band");
    EXPECT_EQ(s.album, u"Kept In A Tag");
    EXPECT_EQ(listed(tool_made("tag_sheet.flac")), (std::vector<int>{1, 2, 3}));
}

TEST(flac_tool_made, a_sheet_kept_in_a_tag_names_the_tracks_of_the_cuesheet_block) {
    const auto read = cue::read_flac_sheet(tool_made("block_and_tag_sheet.flac"));
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    // The block gives the positions even though the tag holds a sheet of its own; the tag fills in
    // only the names, as the checks below show.
    expect_tracks(s, {{1, 0, 270000}, {2, 270000, 330000}});
    EXPECT_EQ(s.tracks.at(1).title, u"First From The Tag");
    EXPECT_EQ(s.tracks.at(2).title, u"Second From The Tag");
    EXPECT_EQ(performer_shown(s, s.tracks.at(2)), u"Tag Guest");
    EXPECT_EQ(listed(tool_made("block_and_tag_sheet.flac")), (std::vector<int>{1, 2}))
        << "positions come from the block alone";
}

class flac_files : public ::testing::Test {
protected:
    // Tests that write more than once under the default name replace the same file, so a path
    // always refers to the bytes written last.
    std::string write(const std::string& bytes, const std::string& name = "test.flac") const {
        const std::string path = folder_.root() + name;
        fixture::write_bytes(path, bytes);
        return path;
    }

    // GoogleTest makes a new fixture object for each test, so each test gets its own folder
    // object.
    test::scratch_folder folder_;
};

// CUESHEET offsets are sample counts and cannot become times until the rate is known. A reader
// that converted them as it met the block would have no rate here, so the conversion has to wait
// for the STREAMINFO at the end.
TEST_F(flac_files, a_cuesheet_before_the_streaminfo_is_placed_by_its_rate) {
    const std::string path = write("fLaC" + cuesheet(album_tracks) + comments({"TITLE2=Two"}) +
                                   streaminfo(44100, 26460000, true));
    const auto read = cue::read_flac_sheet(path);
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    // Track 2 starts at 11760000 + 147000 = 11907000 samples, which at 44100 Hz is 270 s. The
    // stream's 26460000 samples are 600 s, leaving 330 s.
    expect_tracks(s, {{1, 0, 270000}, {2, 270000, 330000}});
    EXPECT_EQ(s.tracks.at(2).title, u"Two");
    EXPECT_EQ(listed(path), (std::vector<int>{1, 2}));
}

// The later blocks would show at once if they counted: 5000 samples at 1000 Hz make a stream of 5
// s, and the second CUESHEET holds only a track 7.
TEST_F(flac_files, only_the_first_streaminfo_and_cuesheet_count) {
    const std::string path =
        write("fLaC" + streaminfo(44100, 26460000) + cuesheet(album_tracks) +
              streaminfo(1000, 5000) + cuesheet({{0, 7, {{0, 1}}}}, true));
    const auto read = cue::read_flac_sheet(path);
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    expect_tracks(s, {{1, 0, 270000}, {2, 270000, 330000}});
    EXPECT_EQ(listed(path), (std::vector<int>{1, 2}));
}

TEST_F(flac_files, only_audio_tracks_with_a_numbered_index_count) {
    const std::vector<flac_track> tracks = {
        {0, 0, {{0, 1}}},         // number 0
        {0, 1, {{0, 1}}},
        {1000, 2, {{0, 1}}, false},  // data
        {2000, 3, {{0, 0}}},         // pregap only
        {3000, 4, {}},               // no index point
        {4000, 170, {{0, 1}}},       // the lead-out's number
        {5000, 5, {{0, 0}, {100, 1}, {200, 2}}},
        {8000, 255, {{0, 1}}},
        {9000, 1, {{0, 1}}},  // track 1 again
    };
    // At 1000 Hz one sample is one millisecond, so the offsets in the table can be read as times.
    // The titles for tracks 3 and 4 must not bring those rejected tracks into the sheet.
    const std::string path = write("fLaC" + streaminfo(1000, 10000) +
                                   comments({"TITLE3=Three", "TITLE4=Four"}) +
                                   cuesheet(tracks, true));
    const auto read = cue::read_flac_sheet(path);
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    // Rejected entries do not end the track before them: track 1 runs past 1000, 2000, 3000 and
    // 4000 to track 5's index 1 at 5000 + 100 = 5100. Track 5 ends at 8000, and 255, an ordinary
    // number here, lasts to the end at 10000 because the repeated track 1 at 9000 is dropped.
    expect_tracks(s, {{1, 0, 5100}, {5, 5100, 2900}, {255, 8000, 2000}});
    // The pregap index 0 is left out, so element 1 is index 2, at 5000 + 200.
    ASSERT_EQ(s.tracks.at(5).indexes.size(), 2u);
    EXPECT_EQ(cue::position_ms(s.tracks.at(5).indexes[1]), 5200);
    EXPECT_EQ(listed(path), (std::vector<int>{1, 5, 255}));
}

// One row is a stream with a single track at 0, so the expected length depends on the rate and the
// sample count alone.
struct stream_case {
    const char* name;
    std::uint32_t rate;
    std::uint64_t samples;
    int length;  // of a single track at 0
};

// Lengths are rounded down: 2^31 samples at 96000 Hz give 22369621.33 ms. Kept in 32 bits, 2^32 +
// 1 would shrink to a single sample. The count has at most 36 bits; at 1 Hz that is more
// milliseconds than an int holds, so it stops at INT_MAX. 44 samples at 44100 Hz come to 0.998 ms,
// which rounds to 0 and is treated as unknown, like a count of 0.
const stream_case stream_cases[] = {
    {"bit_31_of_the_count", 96000, std::uint64_t{1} << 31, 22369621},
    {"bit_32_of_the_count", 96000, (std::uint64_t{1} << 32) + 1, 44739242},
    {"widest_rate_and_count", 1048575, 0xFFFFFFFFFull, 65536062},
    {"saturated_length", 1, 0xFFFFFFFFFull, INT_MAX},
    {"unknown_total", 44100, 0, -1},
    {"total_below_one_millisecond", 44100, 44, -1},
};

void PrintTo(const stream_case& c, std::ostream* out) { *out << c.name; }

// Takes the parameter through WithParamInterface because flac_files already derives from Test;
// TestWithParam would bring in a second Test base.
class flac_stream : public flac_files, public ::testing::WithParamInterface<stream_case> {};

TEST_P(flac_stream, the_last_track_lasts_to_the_end_of_the_stream) {
    const stream_case& c = GetParam();
    const std::string path =
        write("fLaC" + streaminfo(c.rate, c.samples) + cuesheet({{0, 1, {{0, 1}}}}, true));
    const auto read = cue::read_flac_sheet(path);
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    expect_tracks(s, {{1, 0, c.length}});
}

INSTANTIATE_TEST_SUITE_P(table, flac_stream, ::testing::ValuesIn(stream_cases),
                         [](const auto& c) { return std::string(c.param.name); });

// Both steps of a position can overflow 64 bits: adding the index offset to the track offset, and
// multiplying by 1000. Wrapped, track 4 would start at 2^63 + 2^63 = 0 and track 5 at sample 4,
// ahead of tracks they should follow.
TEST_F(flac_files, huge_sample_offsets_saturate_instead_of_wrapping) {
    constexpr std::uint64_t top = ~std::uint64_t{0};
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    const std::vector<flac_track> tracks = {
        {0, 1, {{0, 1}}},
        {44100ull * 2147483, 2, {{28000, 1}}},  // 2147483634 ms
        {std::uint64_t{1} << 62, 3, {{0, 1}}},        // times 1000 passes 2^64
        {half, 4, {{half, 1}}},                       // the sum passes 2^64
        {top, 5, {{5, 1}}},
    };
    // 2^36 - 1 samples at 44100 Hz end before the last three tracks begin.
    const std::string path =
        write("fLaC" + streaminfo(44100, 0xFFFFFFFFFull) + cuesheet(tracks, true));
    const auto read = cue::read_flac_sheet(path);
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    // Track 2 is at 2147483 s plus 28000 samples, or 634 ms, which is 13 ms below INT_MAX; hence
    // its length of 13. Tracks 3 and 4 start and end at the same saturated value and get 0. Track
    // 5 has no follower and starts after the stream's end, about 1558264 s, so its length is
    // unknown.
    expect_tracks(s, {{1, 0, 2147483634},
                      {2, 2147483634, 13},
                      {3, INT_MAX, 0},
                      {4, INT_MAX, 0},
                      {5, INT_MAX, -1}});
}

TEST_F(flac_files, comment_keys_name_fields_by_prefix_and_number) {
    // One comment block comes before the CUESHEET and one after it, so names must reach their
    // tracks in either order. Keys match in any case and the first value wins: "Lower" stays over
    // "Upper", "First" over "Second".
    const std::string before = comments({
        "artist=Lower", "ARTIST=Upper", "Album=First", "ALBUM=Second", "ALBUMARTIST=No",
        "title1=lower key", "SUBTITLE2=Sub", "TITLE_03=Three", "TITLE=Whole", "TITLEX=No",
        "ARTISTS=No", "ARTIST8", "=No",
    });
    // The first run of digits gives the track, leading zeros allowed: "TITLE5X7" names 5 and
    // "ARTIST06" names 6. The key ends at the first equals sign, so track 7 gets "a=b". The number
    // of twenty nines must not overflow into that of a real track.
    const std::string after = comments(
        {
            "ARTISTxx4yy=Four", "TITLE5X7=Five", "ARTIST06=Six", "TITLE6=\xE2\x82",
            "TITLE7=a=b", "TITLE8=", "TITLE99999999999999999999=No", "ARTIST0=No",
        },
        true);
    std::vector<flac_track> tracks;
    // Eight plain tracks, one second apart at 1000 Hz, so that each numbered key has a track it
    // could name.
    for (std::uint8_t n = 1; n <= 8; ++n) tracks.push_back({n * 1000ull, n, {{0, 1}}});
    const std::string path =
        write("fLaC" + streaminfo(1000, 9000) + before + cuesheet(tracks) + after);
    const auto read = cue::read_flac_sheet(path);
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    EXPECT_EQ(s.album, u"First");
    EXPECT_EQ(s.artist, u"Lower");
    struct tags {
        int number;
        const char16_t* title;
        const char16_t* performer;
    };
    // Track 6's title is a UTF-8 sequence cut off after two of its three bytes; it becomes a
    // single replacement character instead of making the read fail. Track 2 is named by
    // "SUBTITLE2", so the word need not stand at the start of the key.
    const tags expected[] = {
        {1, u"lower key", u""}, {2, u"Sub", u""}, {3, u"Three", u""},     {4, u"", u"Four"},
        {5, u"Five", u""},      {6, u"\uFFFD", u"Six"}, {7, u"a=b", u""}, {8, u"", u""},
    };
    // Stops here if a track is missing, since at() would throw in the loop.
    ASSERT_EQ(s.tracks.size(), std::size(expected));
    for (const tags& t : expected) {
        EXPECT_EQ(s.tracks.at(t.number).title, t.title) << "track " << t.number;
        EXPECT_EQ(s.tracks.at(t.number).performer, t.performer) << "track " << t.number;
    }
}

TEST_F(flac_files, large_pictures_are_passed_over_without_reading_them) {
    const std::string path = folder_.root() + "pictures.flac";
    fixture::write_pieces(path, fixture::flac_with_large_pictures());
    cue::file_source source(path);
    // Checks that the file is really over 30 MiB; with small pictures the limit on bytes read
    // would prove nothing.
    ASSERT_GT(source.size(), std::uint64_t{30} << 20);
    const auto read = cue::read_flac_sheet(source);
    ASSERT_TRUE(read);
    const cue::flac_sheet& s = *read;
    // Staying under 64 KiB is possible only if the reader moves past picture bodies by the length
    // in their block headers.
    EXPECT_LT(source.bytes_read(), 64u * 1024);
    expect_tracks(s, {{1, 0, 270000}, {2, 270000, 330000}});
    EXPECT_EQ(s.album, u"Pictures");
    EXPECT_EQ(s.tracks.at(2).title, u"Two");

    // A second source gives the listing its own count of bytes, and its own position in the file.
    cue::file_source again(path);
    std::vector<int> numbers;
    ASSERT_TRUE(cue::list_flac_tracks(again, numbers));
    EXPECT_LT(again.bytes_read(), 64u * 1024);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
}

// A CUE text in a tag larger than any sheet is not read: as if the tag were not there.
TEST_F(flac_files, a_sheet_tag_larger_than_a_sheet_can_be_is_ignored) {
    // One complete track, so whether the tag was read shows in the number of tracks: 1 or 0.
    const std::string text = "FILE \"x.flac\" WAVE\nTRACK 01 AUDIO\nTITLE \"One\"\n"
                             "INDEX 01 00:00:00\n";
    // The limit itself and one byte more, so a comparison that is off by one in either direction
    // fails.
    for (const std::size_t value_length : {cue::max_sheet_bytes, cue::max_sheet_bytes + 1}) {
        const std::string vendor = "fixture";
        const std::size_t comment_length = 9 + value_length;  // CUESHEET=
        // The body is the vendor length field, the vendor, the comment count, the comment length
        // field and the comment. The block header must state exactly this sum, or the file would
        // fail as damaged instead of having its tag ignored.
        const std::size_t body = 4 + vendor.size() + 4 + 4 + comment_length;
        const std::string path = folder_.root() + std::to_string(value_length) + ".flac";
        // The text is only the start of the value; the rest is given as a byte count, bringing the
        // whole to value_length.
        fixture::write_pieces(
            path, {{"fLaC" + streaminfo(44100, 26460000) +
                        flac_block_header(fixture::flac_vorbis_comment,
                                          static_cast<std::uint32_t>(body), true) +
                        little_endian32(static_cast<std::uint32_t>(vendor.size())) + vendor +
                        little_endian32(1) +
                        little_endian32(static_cast<std::uint32_t>(comment_length)) +
                        "CUESHEET=" + text,
                    value_length - text.size()}});
        const bool within = value_length <= cue::max_sheet_bytes;
        const auto read = cue::read_flac_sheet(path);
        // Even the oversized tag leaves the file readable. Only its tracks are lacking, in the
        // sheet and in the listing alike.
        ASSERT_TRUE(read) << value_length;
        EXPECT_EQ(read->tracks.size(), within ? 1u : 0u) << value_length;
        EXPECT_EQ(listed(path), within ? std::vector<int>{1} : std::vector<int>{}) << value_length;
    }
}

TEST_F(flac_files, every_cut_before_the_end_of_the_metadata_fails) {
    const std::string metadata = "fLaC" + streaminfo(44100, 26460000) +
                                 comments({"ALBUM=Cut", "TITLE1=One"}) +
                                 cuesheet({{0, 1, {{0, 1}}}, {88200, 2, {{0, 1}}}}) +
                                 padding(true);
    // Bytes after the last metadata block are not needed, so cuts inside them must still succeed.
    // FF F8 is how a FLAC audio frame starts.
    const std::string file = metadata + "\xFF\xF8 audio frames";
    // Runs from the empty file up to and including the whole one. Cuts inside the closing padding
    // must fail too, although that block tells the reader nothing.
    for (std::size_t n = 0; n <= file.size(); ++n) {
        const std::string path = write(file.substr(0, n));
        const bool whole = n >= metadata.size();
        std::vector<int> numbers;
        EXPECT_EQ(cue::read_flac_sheet(path).has_value(), whole) << n << " bytes";
        EXPECT_EQ(cue::list_flac_tracks(path, numbers), whole) << n << " bytes";
    }
}

struct damaged_case {
    const char* name;
    std::string bytes;
    // False for the row whose file is never written; the reader then gets a path to nothing.
    bool exists = true;
};

void PrintTo(const damaged_case& c, std::ostream* out) { *out << c.name; }

std::vector<damaged_case> damaged_cases() {
    const std::string info = streaminfo(44100, 26460000);
    // Good tags that can be read before the damage is reached. They must not lead to a partly
    // filled sheet.
    const std::string tagged = comments({"ARTIST=Z", "TITLE1=Z"});
    const std::string sheet_body = fixture::flac_cuesheet_body(album_tracks);
    // Each of the 101 entries is well formed on its own, so their number is the only reason for
    // the row to fail. The list must be refused as a whole, not shortened.
    std::vector<flac_track> many;
    for (int n = 1; n <= 101; ++n) {
        many.push_back({n * 1000ull, static_cast<std::uint8_t>(n), {{0, 1}}});
    }
    // Vendor, comment count 2, ARTIST=Z, then one comment.
    const std::string comment_head =
        little_endian32(0) + little_endian32(2) + little_endian32(8) + "ARTIST=Z";
    // Several rows put padding after the faulty block, so a length that overruns can find bytes to
    // read on. The comment of 40 bytes has 8 in its block, and the padding's 4 + 32 bytes would
    // cover the rest; only a check against the block's own end catches it. In the same way the
    // shortened CUESHEET has its last 40 bytes in the file but outside its stated length.
    // STREAMINFO has 34 bytes in FLAC; the first 18 hold rate and count, yet the short block must
    // fail.
    return {
        {"missing", "", false},
        {"empty", ""},
        {"magic_only", "fLaC"},
        {"not_flac", "fLaX" + info + cuesheet(album_tracks, true)},
        {"ends_before_the_last_block", "fLaC" + info + tagged + cuesheet(album_tracks)},
        {"block_length_past_the_end_of_the_file",
         "fLaC" + info + tagged + flac_block_header(fixture::flac_cuesheet, 0xFFFFFF, true) +
             sheet_body},
        {"cut_inside_a_block",
         "fLaC" + info + tagged + cuesheet(album_tracks, true).substr(0, 300)},
        {"index_points_past_the_end_of_their_block",
         "fLaC" + info + tagged +
             flac_block_header(fixture::flac_cuesheet,
                               static_cast<std::uint32_t>(sheet_body.size() - 40), false) +
             sheet_body + padding(true)},
        {"too_many_tracks_101", "fLaC" + info + tagged + cuesheet(many, true)},
        {"sample_rate_0", "fLaC" + streaminfo(0, 26460000) + tagged + cuesheet(album_tracks, true)},
        {"no_streaminfo", "fLaC" + tagged + cuesheet(album_tracks, true)},
        {"short_streaminfo",
         "fLaC" +
             flac_block(fixture::flac_streaminfo,
                        fixture::flac_streaminfo_body(44100, 26460000).substr(0, 18)) +
             tagged + cuesheet(album_tracks, true)},
        {"comment_longer_than_its_block",
         "fLaC" + info + cuesheet(album_tracks) +
             flac_block(fixture::flac_vorbis_comment,
                        comment_head + little_endian32(40) + "TITLE1=Z") +
             padding(true)},
        {"more_comments_than_its_block_holds",
         "fLaC" + info + cuesheet(album_tracks) +
             flac_block(fixture::flac_vorbis_comment, comment_head) + padding(true)},
        {"vendor_longer_than_its_block",
         "fLaC" + info + cuesheet(album_tracks) +
             flac_block(fixture::flac_vorbis_comment, little_endian32(100) + "vendor") +
             padding(true)},
    };
}

class flac_damaged : public flac_files, public ::testing::WithParamInterface<damaged_case> {};

TEST_P(flac_damaged, fails_and_leaves_the_outputs_as_they_were) {
    const damaged_case& c = GetParam();
    // The missing row builds the path by hand, since calling write would create the file.
    const std::string path = c.exists ? write(c.bytes) : folder_.root() + "missing.flac";
    EXPECT_FALSE(cue::read_flac_sheet(path));

    // A value no row could produce, set beforehand to show any change. In
    // "ends_before_the_last_block" tracks 1 and 2 stand whole in the file before the failure, so
    // numbers may reach the caller's vector only once the whole metadata has been read.
    std::vector<int> numbers = {42};
    EXPECT_FALSE(cue::list_flac_tracks(path, numbers));
    EXPECT_EQ(numbers, (std::vector<int>{42}));
}

INSTANTIATE_TEST_SUITE_P(table, flac_damaged, ::testing::ValuesIn(damaged_cases()),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
