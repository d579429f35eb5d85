// Playing track addresses in the stand-in player, end to end: the plug-in as built, the
// fixture decoder's real thread, real sheets and audio files on disk, the player's timer
// polling GetOutputTime and its end-of-file handling.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "decoder/decoder_counters.h"
#include "fixture_audio.h"
#include "memory_output.h"
#include "message_boxes.h"
#include "player.h"
#include "player_folder.h"
#include "visualisation.h"

namespace {

// Three tracks in one 30-second file, then two tracks of their own files.
const char album_sheet[] =
    "PERFORMER \"The Band\"\r\n"
    "TITLE \"The Album\"\r\n"
    "FILE \"album.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n"
    "    TITLE \"One\"\r\n"
    "    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n"
    "    TITLE \"Two\"\r\n"
    "    PERFORMER \"Guest\"\r\n"
    "    INDEX 00 00:06:00\r\n"
    "    INDEX 01 00:07:00\r\n"
    "  TRACK 03 AUDIO\r\n"
    "    TITLE \"Three\"\r\n"
    "    INDEX 01 00:15:38\r\n"
    "  TRACK 04 AUDIO\r\n"
    "    TITLE \"Four\"\r\n"
    "    INDEX 01 00:21:00\r\n"
    "FILE \"five.wav\" WAVE\r\n"
    "  TRACK 05 AUDIO\r\n"
    "    TITLE \"Five\"\r\n"
    "    INDEX 01 00:00:00\r\n";

// Sets the length of track 4, the last in its file: 30000 - 21000 = 9000 ms.
constexpr int album_ms = 30000;
constexpr int five_ms = 4000;
// Entry 0 is a filler so that the track number is the index. A sheet counts 75 frames to the
// second, so 00:15:38 is 15000 + 38 * 1000 / 75 = 15506.67 ms, cut to 15506 here but rounded to
// 15507 for the sample. Track 5 starts at 0 in its own file.
constexpr int start_ms[] = {0, 0, 7000, 15506, 21000, 0};  // by track number
// At the fixture's 1000 Hz: the sample nearest each start (00:15:38 is 15506.67 ms).
constexpr std::uint32_t first_frame[] = {0, 0, 7000, 15507, 21000, 0};

// The parameter chooses between the two ways of output, so every test has to hold for both.
class playback : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
        folder.set_setting("quorvel", "ignore_errors", ignore_errors() ? "true" : "false");
        sheet = folder.write_file("music\\album.cue", album_sheet);
        folder.write_file("music\\album.wav", fixture::audio_file_of_ms(album_ms));
        folder.write_file("music\\five.wav", fixture::audio_file_of_ms(five_ms));
        host::player_options options;
        options.nop_output = GetParam();
        player = std::make_unique<host::player>(folder, options);
        // Points to the decoder's live counters: a later read sees later values, so a test that
        // wants a difference must copy the number first.
        decoder = fixture::counters_of(player->input("in_fixture.dll")->library);
    }

    // With errors ignored, a failing play returns its error without a message box, which nothing
    // in these tests would dismiss.
    virtual bool ignore_errors() const { return true; }

    std::string track(int n) const { return sheet + "," + std::to_string(n); }

    // The numbers of the frames played, in order. At 1000 Hz a frame number is also a time in the
    // file in milliseconds, so the tests can compare the two directly.
    static std::vector<std::uint32_t> heard() { return host::frames_heard(); }

    bool has_played(std::size_t frames) { return heard().size() >= frames; }

    int plays_of(host::player_event::kind_type kind) const {
        const auto& events = player->events();
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [&](const auto& e) { return e.kind == kind; }));
    }

    // The folder is declared before the player and so outlives it: the player is gone before the
    // files it plays from.
    host::player_folder folder;
    std::string sheet;
    std::unique_ptr<host::player> player;
    const fixture::decoder_counters* decoder = nullptr;
};

TEST_P(playback, the_first_frame_heard_is_the_tracks_first) {
    player->playlist() = {track(3)};
    ASSERT_EQ(player->play(0), 0);
    ASSERT_TRUE(player->run_until([&] { return has_played(100); }));
    EXPECT_EQ(heard().front(), first_frame[3]);
    // Lengths come from the cut milliseconds: 21000 - 15506 = 5494, one more than the 5493 frames
    // from 15507 to 20999.
    EXPECT_EQ(player->quorvel().GetLength(), start_ms[4] - start_ms[3]);
    const std::vector<std::uint32_t> frames = heard();
    // Each frame must follow the one before, so neither a lost nor a repeated block goes unseen.
    for (std::size_t i = 1; i < frames.size(); ++i) ASSERT_EQ(frames[i], frames[i - 1] + 1);
}

// The next entry is no track of this file: the track is heard to its last frame and no
// further, and its end is posted by the poll of the tick that played that frame.
TEST_P(playback, the_end_is_posted_once_in_the_tick_that_plays_the_last_frame) {
    player->playlist() = {track(3)};
    ASSERT_EQ(player->play(0), 0);
    ASSERT_TRUE(player->run_until([&] { return !player->playing(); }));
    const std::vector<std::uint32_t> frames = heard();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), first_frame[4] - 1) << "no frame of track 4 is heard";
    // 21000 - 15507 = 5493 frames, the count at which track 3 has been heard in full.
    const long long length = first_frame[4] - first_frame[3];
    const auto& events = player->events();
    auto first_end = std::find_if(events.begin(), events.end(), [](const auto& e) {
        return e.kind == host::player_event::end_of_file;
    });
    ASSERT_NE(first_end, events.end());
    // Finds the first poll by which all of the track's frames had been played; later polls would
    // satisfy the condition too.
    auto last_heard = std::find_if(events.begin(), events.end(), [&](const auto& e) {
        return e.kind == host::player_event::poll && e.played_frames >= length;
    });
    ASSERT_NE(last_heard, events.end());
    // Neighbouring events: another poll in between would mean that the end was posted a tick late,
    // and an end before this poll would mean that frames were cut off.
    EXPECT_EQ(last_heard + 1, first_end) << "posted by the poll that heard the last frame";
    EXPECT_EQ(last_heard->value, start_ms[4] - start_ms[3]) << "the whole length shown";
    EXPECT_EQ(plays_of(host::player_event::end_of_file), 1);
}

TEST_P(playback, tracks_of_one_file_follow_without_a_restart_or_a_gap) {
    player->playlist() = {track(3), track(4)};
    ASSERT_EQ(player->play(0), 0);
    ASSERT_TRUE(player->run_until([&] {
        // Waits until the player has moved on and is half a second into the second entry, so
        // frames from both sides of the boundary are in the list.
        return player->current() == 1 && player->quorvel().GetOutputTime() > 500;
    }));
    EXPECT_EQ(decoder->plays, 1) << "the delegate was not restarted";
    EXPECT_EQ(plays_of(host::player_event::chained), 1);
    const std::vector<std::uint32_t> frames = heard();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), first_frame[3]);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i], frames[i - 1] + 1) << "contiguous across the boundary at " << i;
    }
    // Proves that the list really crosses the boundary; without it, contiguous frames from track 3
    // alone would pass.
    EXPECT_GT(frames.back(), static_cast<std::uint32_t>(start_ms[4]));
    const int position = player->quorvel().GetOutputTime();
    // A position still counted from track 3 would be near 6000 and one counted from the file above
    // 21500, so both fail this bound.
    EXPECT_LT(position, 2000 + 500) << "positions count from track 4's start";
}

TEST_P(playback, the_last_track_of_a_file_ends_once_and_the_next_file_plays) {
    // The third entry is there to be reached by mistake: a second end for track 4 would move the
    // player on from track 5 to it.
    player->playlist() = {track(4), track(5), track(1)};
    ASSERT_EQ(player->play(0), 0);
    ASSERT_TRUE(player->run_until([&] {
        // Track 4 lasts 9 seconds, hence the longer limit.
        return player->current() == 1 && player->quorvel().GetOutputTime() > 1000;
    }, 20000));
    EXPECT_EQ(player->current(), 1) << "one end for track 4, not a second for the next entry";
    EXPECT_TRUE(player->playing());
    EXPECT_EQ(plays_of(host::player_event::end_of_file), 1);
    // One start for album.wav and one for five.wav, because chaining can't cross files.
    EXPECT_EQ(decoder->plays, 2);
    EXPECT_NE(std::string(decoder->last_play).find("five.wav"), std::string::npos);
}

// No length to end at: the track plays to the delegate's own end of file, whose message
// reaches the player once.
TEST_P(playback, a_track_of_unknown_length_plays_to_the_end_of_its_file) {
    // Both files hold 3000 frames, numbered 0 to 2999; just the second one tells its length. Each
    // case begins at a different frame, so the number of frames heard differs as well.
    folder.write_file("music\\untold.wav", fixture::audio_file_of_unknown_length(3000));
    folder.write_file("music\\back.wav", fixture::audio_file_of_ms(3000));
    const struct {
        const char* name;
        const char* sheet_file;
        const char* sheet;
        int number;
        std::uint32_t first_frame;
    } cases[] = {
        {"the last track of a file that does not tell its length", "music\\untold.cue",
         "FILE \"untold.wav\" WAVE\r\n"
         "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
         "  TRACK 02 AUDIO\r\n    INDEX 01 00:01:00\r\n",
         2, 1000},
        {"a track whose next INDEX lies earlier", "music\\back.cue",
         "FILE \"back.wav\" WAVE\r\n"
         "  TRACK 01 AUDIO\r\n    INDEX 01 00:02:00\r\n"
         "  TRACK 02 AUDIO\r\n    INDEX 01 00:01:00\r\n",
         1, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The events pile up from case to case, and the end of file is counted below.
        player->clear_events();
        const std::string entry =
            folder.write_file(c.sheet_file, c.sheet) + "," + std::to_string(c.number);
        int length = 0;
        player->quorvel().GetFileInfo(entry.c_str(), nullptr, &length);
        EXPECT_EQ(length, -1);
        player->playlist() = {entry};
        ASSERT_EQ(player->play(0), 0);
        EXPECT_EQ(player->quorvel().GetLength(), -1);
        // A null file name asks about the entry being played, which must give the same unknown
        // length as asking by name.
        player->quorvel().GetFileInfo(nullptr, nullptr, &length);
        EXPECT_EQ(length, -1);
        ASSERT_TRUE(player->run_until([&] { return !player->playing(); }));
        const std::vector<std::uint32_t> frames = heard();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front(), c.first_frame);
        EXPECT_EQ(frames.back(), 2999u) << "the file's last frame";
        // Starting at 1000 leaves 2000 frames and starting at 2000 leaves 1000; together with the
        // first and last frame this rules out gaps and repeats.
        EXPECT_EQ(frames.size(), 3000 - c.first_frame) << "every frame once";
        // The condition never holds, so this just lets the player run for 100 ms more, time for a
        // second end of file to turn up if one was posted.
        player->run_until([] { return false; }, 100);
        EXPECT_EQ(plays_of(host::player_event::end_of_file), 1);
    }
}

TEST_P(playback, a_sheet_path_in_other_letter_case_still_chains) {
    std::string upper = track(4);
    // Changes the string in place. The comma and the track number have no case, so only the path
    // differs from the first entry.
    CharUpperA(upper.data());
    player->playlist() = {track(3), upper};
    ASSERT_EQ(player->play(0), 0);
    ASSERT_TRUE(player->run_until([&] { return player->current() == 1; }));
    // Lets the second track get under way, so that a late restart of the decoder would be counted.
    player->run_until([&] { return player->quorvel().GetOutputTime() > 200; });
    EXPECT_EQ(decoder->plays, 1);
}

// Track 1 ends at track 2's pregap in a.wav; track 2 itself starts in b.wav.
const char pregap_sheet[] =
    "FILE \"a.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    INDEX 00 00:03:00\r\n"
    "FILE \"b.wav\" WAVE\r\n"
    "    INDEX 01 00:00:00\r\n";

// A fixture of its own with the same set-up; its single test collects the pairs of entries that
// must not be joined.
class no_chaining : public playback {};

TEST_P(no_chaining, each_case_restarts_the_delegate) {
    // The same text in the same folder, so its track 4 begins at the very place in album.wav where
    // track 3 ends. The path of the sheet is the one thing that differs.
    const std::string other = folder.write_file("music\\other.cue", album_sheet);
    const std::string gap = folder.write_file("music\\gap.cue", pregap_sheet);
    folder.write_file("music\\a.wav", fixture::audio_file_of_ms(5000));
    folder.write_file("music\\b.wav", fixture::audio_file_of_ms(5000));
    // Track 1 runs into track 3 in a.wav; the next number, track 2, is in b.wav.
    const std::string numbered = folder.write_file(
        "music\\numbered.cue",
        "FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
        "  TRACK 03 AUDIO\r\n    INDEX 01 00:02:00\r\n"
        "FILE \"b.wav\" WAVE\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    // Entry 0 is played first. With stop_early the test stops it and starts entry 1 itself;
    // otherwise the player gets there at the end of the first track.
    const struct {
        const char* name;
        std::vector<std::string> entries;
        bool stop_early;
    } cases[] = {
        {"stopped before the end", {track(3), track(4)}, true},
        {"the track ends at a pregap in another file", {gap + ",1", gap + ",2"}, false},
        {"the next track is in another file", {track(4), track(5)}, false},
        {"another sheet", {track(3), other + ",4"}, false},
        {"not the next number", {track(2), track(4)}, false},
        {"the next number is in another file", {numbered + ",1", numbered + ",2"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stopped before the events are cleared, so nothing from the end of the previous case is
        // left in the list.
        player->stop();
        player->clear_events();
        // The counter runs on over all the cases, so the starts are measured as a difference.
        const int plays_before = decoder->plays;
        player->playlist() = c.entries;
        ASSERT_EQ(player->play(0), 0);
        if (c.stop_early) {
            ASSERT_TRUE(player->run_until([&] { return player->quorvel().GetOutputTime() > 100; }));
            player->stop();
            // Track 4 would be the natural successor of track 3, but a stop in between must lead
            // to a fresh start.
            ASSERT_EQ(player->play(1), 0);
        } else {
            // Track 4 plays for 9 seconds and track 2 for 8.5 before the player moves on.
            ASSERT_TRUE(player->run_until([&] { return player->current() == 1; }, 20000));
        }
        ASSERT_TRUE(player->run_until([&] { return player->quorvel().GetOutputTime() > 100; }));
        // One start for each of the two entries; a chained pair would add just one.
        EXPECT_EQ(decoder->plays, plays_before + 2);
        EXPECT_EQ(plays_of(host::player_event::chained), 0);
        // The position must belong to the second entry: a time counted from the start of album.wav
        // would be above 21000 in the cases that end in track 4.
        EXPECT_LT(player->quorvel().GetOutputTime(), 3000);
    }
}

TEST_P(playback, a_seek_lands_at_the_tracks_start_plus_the_position) {
    player->playlist() = {track(2)};
    ASSERT_EQ(player->play(0), 0);
    // Some frames must be heard before the seek, or there would be no jump to find in the list.
    ASSERT_TRUE(player->run_until([&] { return has_played(50); }));
    player->quorvel().SetOutputTime(3000);
    const std::size_t before = heard().size();
    // Frames already queued may still be heard after the seek, so the test waits for plenty more
    // than it had.
    ASSERT_TRUE(player->run_until([&] { return heard().size() > before + 100; }));
    const std::vector<std::uint32_t> frames = heard();
    // The predicate holds where a frame does not follow its neighbour, so this finds the first
    // break in the sequence, the point where the seek took effect.
    const auto jump = std::adjacent_find(frames.begin(), frames.end(), [](auto a, auto b) {
        return b != a + 1;
    });
    ASSERT_NE(jump, frames.end());
    // 7000 + 3000: the first frame after the jump is number 10000 of the file, not 3000.
    EXPECT_EQ(*(jump + 1), static_cast<std::uint32_t>(start_ms[2] + 3000));
    ASSERT_TRUE(player->run_until([&] { return player->quorvel().GetOutputTime() >= 3000; }));
    EXPECT_LT(player->quorvel().GetOutputTime(), 3000 + 1000);
}

TEST_P(playback, pause_and_unpause_reach_the_output) {
    player->playlist() = {track(1)};
    ASSERT_EQ(player->play(0), 0);
    ASSERT_TRUE(player->run_until([&] { return has_played(50); }));
    player->quorvel().Pause();
    EXPECT_EQ(player->quorvel().IsPaused(), 1);
    EXPECT_TRUE(host::memory_output_state().paused);
    const std::size_t heard_when_paused = heard().size();
    // Runs the player for 200 ms with the output paused; the number of frames heard must not move.
    player->run_until([] { return false; }, 200);
    EXPECT_EQ(heard().size(), heard_when_paused);
    player->quorvel().UnPause();
    EXPECT_EQ(player->quorvel().IsPaused(), 0);
    EXPECT_FALSE(host::memory_output_state().paused);
    ASSERT_TRUE(player->run_until([&] { return heard().size() > heard_when_paused; }));
}

TEST_P(playback, volume_pan_and_visualisation_times_follow_the_track) {
    // Puts a value there that can't pass the check below, so a stamp left by an earlier play isn't
    // taken for one of this track.
    host::visualisation().last_sa_timestamp = -1;
    player->playlist() = {track(3)};
    ASSERT_EQ(player->play(0), 0);
    player->quorvel().SetVolume(201);
    player->quorvel().SetPan(-40);
    EXPECT_EQ(host::memory_output_state().volume, 201);
    EXPECT_EQ(host::memory_output_state().pan, -40);
    ASSERT_TRUE(player->run_until([&] { return player->quorvel().GetOutputTime() > 1000; }));
    // The decoder stamps its blocks with times in the file; the player sees them from
    // the track's start.
    const int stamp = host::visualisation().last_sa_timestamp;
    // Track 3 starts at 15506 ms in the file, so a stamp passed on unchanged would be above 16000
    // by now and miss the upper bound.
    EXPECT_GE(stamp, 1000);
    EXPECT_LT(stamp, 1000 + 3000);
    EXPECT_GT(host::visualisation().vsa_pcm_calls, 0);
}

TEST_P(playback, with_nothing_playing_the_entry_points_answer_idle) {
    In_Module& quorvel = player->quorvel();
    // Idle counts as paused: the answer is 1 both before the first play and after a stop.
    EXPECT_EQ(quorvel.IsPaused(), 1);
    EXPECT_EQ(quorvel.GetOutputTime(), 0);
    player->playlist() = {track(3)};
    ASSERT_EQ(player->play(0), 0);
    player->stop();
    EXPECT_EQ(quorvel.IsPaused(), 1);
    // After a stop the position is the start of the last track within its file, 15506, and not 0
    // as before the first play.
    EXPECT_EQ(quorvel.GetOutputTime(), start_ms[3]) << "the last track's start";
    // The stop must have ended the decoder's thread by the time it returns, as nothing waits here.
    EXPECT_EQ(decoder->threads_running, 0);
}

TEST_P(playback, a_whole_sheet_entry_is_replaced_by_its_tracks) {
    player->playlist() = {"C:\\before.mp3", sheet, "C:\\after.mp3"};
    // The sheet itself isn't played; the call returns 1 instead of the 0 of a started track.
    EXPECT_EQ(player->play(1), 1);
    // The entries change while the player runs, hence the wait: 3 entries - 1 sheet + 5 tracks =
    // 7. The result is not checked here because the comparison below shows the actual list if the
    // wait fails.
    player->run_until([&] { return player->playlist().size() == 7; }, 2000);
    // The tracks are appended at the end of the list, so after.mp3 moves ahead of them.
    const std::vector<std::string> expected = {"C:\\before.mp3", "C:\\after.mp3", track(1),
                                               track(2),        track(3),        track(4),
                                               track(5)};
    EXPECT_EQ(player->playlist(), expected);
}

TEST_P(playback, a_thousand_plays_seeks_and_stops_leave_no_thread_behind) {
    for (int i = 0; i < 1000; ++i) {
        // Goes round tracks 1 to 5. The second entry is the next number, and track 5 is followed
        // by track 1, so the list holds pairs that can chain and pairs that can't.
        const int n = 1 + i % 5;
        player->playlist() = {track(n), track(n % 5 + 1)};
        ASSERT_EQ(player->play(0), 0) << i;
        // Positions from 0 to 699 ms lie inside each of the five tracks, the shortest of which
        // lasts 4000 ms.
        player->quorvel().SetOutputTime(i % 700);
        // Ticks on every third round and polls on every seventh are out of step with the five
        // tracks, so all combinations come up within 3 * 7 * 5 = 105 rounds. On many rounds the
        // stop follows the seek with nothing in between.
        if (i % 3 == 0) player->tick();
        if (i % 7 == 0) player->quorvel().GetOutputTime();
        player->stop();
    }
    EXPECT_EQ(decoder->threads_running, 0);
    // Every start of the decoder is matched by exactly one stop, even when a seek was still under
    // way.
    EXPECT_EQ(decoder->plays, decoder->stops);
}

// Turns the parameter into the suffix of the test name, so a failure tells which output it ran
// with.
std::string output_name(const ::testing::TestParamInfo<bool>& output) {
    return output.param ? "nop" : "direct";
}

INSTANTIATE_TEST_SUITE_P(output, playback, ::testing::Values(false, true), output_name);
// A derived fixture is a suite of its own and isn't covered by the line above; without this one
// its test would not run.
INSTANTIATE_TEST_SUITE_P(output, no_chaining, ::testing::Values(false, true), output_name);

}  // namespace
