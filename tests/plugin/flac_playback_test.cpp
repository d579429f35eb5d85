// Tracks of a sheet embedded in a FLAC file (made by flac and metaflac from frames that
// carry their own index), played through the FLAC plug-in of the player folder, with
// their titles and values as the playlist and the media library read them.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "decoder/decoder_counters.h"
#include "fixture_audio.h"
#include "memory_output.h"
#include "message_boxes.h"
#include "player.h"
#include "player_folder.h"

namespace {

// Indexed by track number, so the first entry is only a filler that lets start_ms[2] mean track 2.
// Track 2 runs from 7000 to 13493, which is 6493 ms, and track 3 from there to total_ms, which is
// 6507 ms.
constexpr std::uint32_t start_ms[] = {0, 0, 7000, 13493};
constexpr int total_ms = 20000;

// The parameter goes into options.nop_output, so each test runs twice, once for each output.
class flac_playback : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Plug-in, settings and music are all in the folder before the player is made from it at
        // the end of SetUp.
        folder.add_plugin("fixture_flac_decoder.dll", "in_fixflac.dll");
        folder.set_setting("quorvel", "unpack_flac_files", "true");
        folder.set_setting("quorvel", "ignore_errors", "false");
        std::ifstream made(host::build_folder() + "flac-fixtures\\frames.flac", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(made),
                                std::istreambuf_iterator<char>()};
        // A stream on a file that cannot be opened just yields no bytes. The fatal check stops
        // SetUp there, and gtest then skips the test body.
        ASSERT_FALSE(bytes.empty());
        flac = folder.write_file("music\\frames.flac", bytes);
        host::player_options options;
        options.nop_output = GetParam();
        player = std::make_unique<host::player>(folder, options);
        decoder = fixture::counters_of(player->input("in_fixflac.dll")->library);
    }

    std::string track(int n) const { return flac + "," + std::to_string(n); }

    static std::vector<std::uint32_t> heard() { return host::frames_heard(); }

    // Members are destroyed in reverse order, so the player goes before the folder it was made
    // from.
    host::player_folder folder;
    std::string flac;
    std::unique_ptr<host::player> player;
    // Not owned: these are the counters of the decoder library this player loaded.
    const fixture::decoder_counters* decoder = nullptr;
};

TEST_P(flac_playback, a_track_plays_from_its_start_and_chains_into_the_next) {
    player->playlist() = {track(2), track(3)};
    ASSERT_EQ(player->play(0), 0);
    // The length is the track's, 13493 - 7000 = 6493, not the 20000 of the whole file.
    EXPECT_EQ(player->quorvel().GetLength(), static_cast<int>(start_ms[3] - start_ms[2]));
    ASSERT_TRUE(player->run_until([&] { return !player->playing(); }, 20000));
    const std::vector<std::uint32_t> frames = heard();
    ASSERT_FALSE(frames.empty());
    // Heard frame numbers compare directly with milliseconds: the first must be 7000 and the last
    // 19999, as counting starts at 0.
    EXPECT_EQ(frames.front(), start_ms[2]);
    // A gap or a repeat anywhere, the border at 13493 included, breaks the run of consecutive
    // numbers. ASSERT stops at the first one instead of reporting thousands.
    for (std::size_t i = 1; i < frames.size(); ++i) ASSERT_EQ(frames[i], frames[i - 1] + 1) << i;
    EXPECT_EQ(frames.back(), static_cast<std::uint32_t>(total_ms - 1));
    EXPECT_EQ(decoder->plays, 1) << "track 3 followed without a restart";
    EXPECT_EQ(decoder->threads_running, 0);
}

TEST_P(flac_playback, a_track_the_file_lacks_is_refused_as_one_a_cue_sheet_lacks) {
    // Made before Play, so that the box which Play leads to finds someone to answer it.
    host::message_box_answerer answerer;
    EXPECT_EQ(player->quorvel().Play(track(7).c_str()), -1);
    EXPECT_EQ(decoder->plays, 0);
    // Waiting for the box keeps the test from relying on it being up by the time Play returns.
    const auto shown = answerer.wait_for(1, 5000);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "parse error: '" + flac + "' track: '7'");
}

TEST_P(flac_playback, titles_and_lengths_come_from_the_embedded_sheet) {
    const struct {
        std::string name;
        const char* title;
        int length;
    } cases[] = {
        {track(1), "The Fixtures - Opening", 7000},
        {track(2), "A Guest - Middle", 6493},
        {track(3), "The Fixtures - Closing", 6507},
        {flac, "The Fixtures - Frames In Order", total_ms},
        {track(9), "untouched", -5},
    };
    for (const auto& c : cases) {
        // Title and length are preset anew for each case to values no track has. Track 9 does not
        // exist, and getting both back unchanged shows that the call wrote nothing.
        char title[GETFILEINFO_TITLE_LENGTH] = "untouched";
        int length = -5;
        player->quorvel().GetFileInfo(c.name.c_str(), title, &length);
        EXPECT_STREQ(title, c.title) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
    }
    // With track 2 playing, the title must be that of the track and not of the file. The null
    // pointer checks that a caller may leave out the length.
    player->playlist() = {track(2)};
    ASSERT_EQ(player->play(0), 0);
    char playing[GETFILEINFO_TITLE_LENGTH] = {};
    player->quorvel().GetFileInfo("", playing, nullptr);
    EXPECT_STREQ(playing, "A Guest - Middle");
}

TEST_P(flac_playback, extended_information_reads_the_embedded_sheet) {
    auto extended = reinterpret_cast<winampGetExtendedFileInfo_fn>(reinterpret_cast<void*>(
        GetProcAddress(player->input("in_quorvel.dll")->library, "winampGetExtendedFileInfo")));
    // A track the file lacks has no values, as a CUE sheet's; the whole file's length is
    // the audio's, as the FLAC plug-in tells it.
    const struct {
        std::string name;
        const char* key;
        // Null stands for a key without a value: the function must then return 0 and leave the
        // buffer alone.
        const char* value;
    } cases[] = {
        {track(2), "title", "Middle"},        {track(2), "artist", "A Guest"},
        {track(2), "album", "Frames In Order"}, {track(2), "length", "6493"},
        {track(3), "artist", "The Fixtures"}, {track(3), "track", "3"},
        {track(8), "title", nullptr},          {track(8), "artist", nullptr},
        {track(8), "length", nullptr},         {flac, "length", "20000"},
        {flac, "title", "Frames In Order"},
    };
    for (const auto& c : cases) {
        char value[64] = "untouched";
        EXPECT_EQ(extended(c.name.c_str(), c.key, value, sizeof value), c.value ? 1 : 0)
            << c.name << c.key;
        EXPECT_STREQ(value, c.value ? c.value : "untouched") << c.name << " " << c.key;
    }
}

std::string output_name(const ::testing::TestParamInfo<bool>& output) {
    return output.param ? "nop" : "direct";
}

INSTANTIATE_TEST_SUITE_P(output, flac_playback, ::testing::Values(false, true), output_name);

}  // namespace
