// Tracks at their exact samples with a decoder as imprecise as real ones: 576-frame
// blocks, a clock 0.5% slow, seeks that land on a 10 ms grid below the time asked, its own
// thread and its own end of file; sheets whose INDEX values are not on a whole
// millisecond; at 44.1 and 48 kHz, through a plain output and an "N.O.P." one.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "debug_output.h"
#include "decoder/decoder_counters.h"
#include "fixture_audio.h"
#include "memory_output.h"
#include "player.h"
#include "player_folder.h"
#include "visualisation.h"

namespace {

// Four tracks in one 5-second file, then one of another file.
const char sheet_text[] =
    "FILE \"exact.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    INDEX 01 00:01:01\r\n"
    "  TRACK 03 AUDIO\r\n    INDEX 01 00:02:37\r\n"
    "  TRACK 04 AUDIO\r\n    INDEX 01 00:03:74\r\n"
    "FILE \"other.wav\" WAVE\r\n"
    "  TRACK 05 AUDIO\r\n    INDEX 01 00:00:00\r\n";

// Each track's start in CD frames: whole samples at both rates.
constexpr long long start_frames[] = {0, 0, 76, 187, 299};

using setup = std::tuple<int, bool>;  // the rate, an "N.O.P." output

class sample_exact : public ::testing::TestWithParam<setup> {
protected:
    void SetUp() override {
        rate = std::get<0>(GetParam());
        folder.add_plugin("fixture_imprecise_decoder.dll", "in_fixture.dll");
        folder.set_setting("quorvel", "ignore_errors", "true");
        sheet = folder.write_file("music\\exact.cue", sheet_text);
        folder.write_file("music\\exact.wav", header(5 * rate));
        folder.write_file("music\\other.wav", header(2 * rate));
        host::player_options options;
        options.nop_output = std::get<1>(GetParam());
        player = std::make_unique<host::player>(folder, options);
        decoder = fixture::counters_of(player->input("in_fixture.dll")->library);
        host::visualisation().dsp_doubles = false;
        host::reset_frames_shown();
    }

    void TearDown() override { host::visualisation().dsp_doubles = false; }

    // The imprecise decoder makes its frames: its files need only a header.
    std::string header(int frames) const {
        fixture::audio_format format;
        format.sample_rate = static_cast<std::uint32_t>(rate);
        format.frames = static_cast<std::uint32_t>(frames);
        return fixture::audio_header(format);
    }

    std::string track(int n) const { return sheet + "," + std::to_string(n); }
    long long first(int n) const { return start_frames[n] * rate / 75; }
    int ms(long long frames) const { return static_cast<int>(frames * 1000 / rate); }

    // The frames heard since the player opened its output for the last time but `back`.
    static std::vector<std::uint32_t> opening(std::size_t back) {
        const auto openings = host::frames_heard_by_opening();
        return back < openings.size() ? openings[openings.size() - 1 - back]
                                      : std::vector<std::uint32_t>{};
    }

    int count(host::player_event::kind_type kind) const {
        const auto& events = player->events();
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [&](const auto& e) { return e.kind == kind; }));
    }

    int rate = 44100;
    host::player_folder folder;
    std::string sheet;
    std::unique_ptr<host::player> player;
    const fixture::decoder_counters* decoder = nullptr;
};

::testing::AssertionResult contiguous(const std::vector<std::uint32_t>& frames) {
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (frames[i] != frames[i - 1] + 1) {
            return ::testing::AssertionFailure()
                   << "frame " << frames[i] << " follows " << frames[i - 1] << " at " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

// The next entry is elsewhere (here a file that cannot play): the track is heard from its
// first sample to its last and no further, its end is posted in the tick that played that
// frame, the shown position is the frames heard, and the visualisation saw only the
// track's frames.
TEST_P(sample_exact, a_track_played_from_a_stop_is_heard_from_its_first_sample_to_its_last) {
    for (const int n : {2, 3}) {
        SCOPED_TRACE("track " + std::to_string(n));
        player->clear_events();
        host::reset_frames_shown();
        player->playlist() = {track(n), folder.plugins() + "missing.qfa"};
        ASSERT_EQ(player->play(0), 0);
        ASSERT_TRUE(player->run_until([&] { return !player->playing(); }));
        const std::vector<std::uint32_t> heard = host::frames_heard();
        const long long length = first(n + 1) - first(n);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), first(n));
        EXPECT_EQ(heard.back(), first(n + 1) - 1) << "no frame of the next track";
        EXPECT_EQ(static_cast<long long>(heard.size()), length);
        EXPECT_TRUE(contiguous(heard));

        const auto& events = player->events();
        const auto last_frame = std::find_if(events.begin(), events.end(), [&](const auto& e) {
            return e.kind == host::player_event::poll && e.played_frames >= length;
        });
        const auto end = std::find_if(events.begin(), events.end(), [](const auto& e) {
            return e.kind == host::player_event::end_of_file;
        });
        ASSERT_NE(last_frame, events.end());
        ASSERT_NE(end, events.end());
        EXPECT_GT(end, last_frame) << "not before the last frame is heard";
        EXPECT_LE(end, last_frame + 2) << "no later than the next tick";
        EXPECT_EQ(count(host::player_event::end_of_file), 1);
        for (auto e = events.begin(); e != last_frame; ++e) {
            if (e->kind != host::player_event::poll) continue;
            EXPECT_LE(std::abs(e->value - ms(e->played_frames)), 2)
                << "at " << e->played_frames << " frames heard";
        }
        EXPECT_EQ(last_frame->value, ms(first(n + 1)) - ms(first(n))) << "the length at the end";

        const host::visualisation_log& shown = host::visualisation();
        EXPECT_GE(shown.lowest_frame_shown, first(n));
        EXPECT_LT(shown.highest_frame_shown, first(n + 1));
    }
}

TEST_P(sample_exact, tracks_of_one_file_follow_in_one_stream_with_no_frame_lost_or_repeated) {
    player->playlist() = {track(1), track(2), track(3)};
    ASSERT_EQ(player->play(0), 0);
    ASSERT_TRUE(player->run_until([&] {
        return player->current() == 2 && player->quorvel().GetOutputTime() > 300;
    }));
    EXPECT_EQ(decoder->plays, 1) << "the decoder ran on";
    EXPECT_EQ(count(host::player_event::chained), 2);
    const std::vector<std::uint32_t> heard = host::frames_heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), 0u);
    EXPECT_TRUE(contiguous(heard));
    const long long into_three = static_cast<long long>(heard.size()) - first(3);
    EXPECT_LE(std::abs(player->quorvel().GetOutputTime() - ms(into_three)), 2)
        << "positions count from track 3's first sample";
}

TEST_P(sample_exact, a_seek_lands_on_the_exact_frame) {
    player->playlist() = {track(3), track(5)};
    ASSERT_EQ(player->play(0), 0);
    ASSERT_TRUE(player->run_until([&] { return host::frames_heard().size() > 2000; }));
    for (const int to : {500, 777, 1}) {
        SCOPED_TRACE("to " + std::to_string(to));
        const std::size_t before = host::frames_heard().size();
        player->quorvel().SetOutputTime(to);
        const long long target = first(3) + (static_cast<long long>(to) * rate + 500) / 1000;
        std::vector<std::uint32_t> heard;
        ASSERT_TRUE(player->run_until([&] {
            heard = host::frames_heard();
            const auto found = std::find(heard.begin() + before, heard.end(), target);
            return found != heard.end() && heard.back() > target + 1000;
        }));
        // What is heard after the seek starts at the exact frame and runs on from there.
        const auto landed = std::find(heard.begin() + before, heard.end(), target);
        EXPECT_NE(*(landed - 1), target - 1) << "the frame before it was not heard";
        EXPECT_TRUE(contiguous({landed, heard.end()}));
        const long long since = heard.end() - landed;
        EXPECT_LE(std::abs(player->quorvel().GetOutputTime() - (to + ms(since))), 2);
        // The player's output counts from the track's start, whichever output it is.
        EXPECT_NEAR(host::memory_output_state().flushes.back(), to, 1);
    }
}

// A decoder that opens its output on its own thread, after Play has returned, is sought
// to the track's start once it has: the track is still heard from its first sample to its
// last.
TEST_P(sample_exact, a_decoder_that_opens_its_output_late_still_starts_and_ends_exactly) {
    SetEnvironmentVariableA("QUORVEL_FIXTURE_OPENS_LATE", "1");
    player->playlist() = {track(2), folder.plugins() + "missing.qfa"};
    const int played = player->play(0);
    SetEnvironmentVariableA("QUORVEL_FIXTURE_OPENS_LATE", nullptr);
    ASSERT_EQ(played, 0);
    ASSERT_TRUE(player->run_until([&] { return !player->playing(); }));
    const std::vector<std::uint32_t> heard = host::frames_heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), first(2));
    EXPECT_EQ(heard.back(), first(3) - 1);
    EXPECT_TRUE(contiguous(heard));
    EXPECT_EQ(count(host::player_event::end_of_file), 1);
}

// A visualisation thread polls GetOutputTime as the player's timer does: each track's end
// is posted once, so no entry is skipped.
TEST_P(sample_exact, an_end_polled_from_two_threads_is_posted_once) {
    player->playlist() = {track(1), track(2), track(3), track(4), track(5)};
    std::atomic<bool> done{false};
    In_Module& quorvel = player->quorvel();
    std::thread visualisation([&] {
        while (!done) quorvel.GetOutputTime();
    });
    ASSERT_EQ(player->play(0), 0);
    const bool reached = player->run_until([&] { return !player->playing(); }, 20000);
    done = true;
    visualisation.join();
    ASSERT_TRUE(reached);
    // Each entry's last poll before its end reads its whole length.
    int last_poll = 0;
    std::vector<int> heard_at_end;
    for (const auto& e : player->events()) {
        if (e.kind == host::player_event::poll) last_poll = e.value;
        if (e.kind == host::player_event::end_of_file) {
            heard_at_end.push_back(last_poll);
            last_poll = 0;
        }
    }
    ASSERT_GE(heard_at_end.size(), 4u);
    for (int n = 1; n <= 4; ++n) {
        const int length = n < 4 ? ms(first(n + 1)) - ms(first(n)) : 5000 - ms(first(4));
        EXPECT_GE(heard_at_end[static_cast<std::size_t>(n - 1)], length - 30) << "track " << n;
    }
}

// A DSP that plays every frame twice: it is given only the track's frames, and the
// position and the end follow the track, not the doubled output.
TEST_P(sample_exact, a_dsp_that_doubles_the_frames_gets_only_the_tracks_frames) {
    host::visualisation().dsp_doubles = true;
    player->playlist() = {track(2), track(5)};
    ASSERT_EQ(player->play(0), 0);
    ASSERT_TRUE(player->run_until([&] { return host::frames_heard().size() > 30000; }, 20000));
    const int position = player->quorvel().GetOutputTime();
    const long long pairs = static_cast<long long>(host::frames_heard().size()) / 2;
    EXPECT_LE(std::abs(position - ms(pairs)), 2);
    ASSERT_TRUE(player->run_until([&] { return player->current() == 1; }, 20000));
    std::vector<std::uint32_t> heard = opening(1);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.size() % 2, 0u);
    heard.erase(std::unique(heard.begin(), heard.end()), heard.end());
    EXPECT_EQ(heard.front(), first(2));
    EXPECT_EQ(heard.back(), first(3) - 1);
    EXPECT_TRUE(contiguous(heard));
    EXPECT_GT(host::visualisation().dsp_calls, 0);
}

// With shuffle on, the entry after the playing one is not the player's next: the track
// is cut at its end, and when the player's next entry does turn out to be the following
// track, the decoder starts again on its exact first sample instead of running on.
TEST(sample_exact_shuffle, a_cut_track_is_followed_by_a_fresh_start_with_nothing_lost) {
    host::player_folder folder;
    folder.add_plugin("fixture_imprecise_decoder.dll", "in_fixture.dll");
    folder.set_setting("quorvel", "ignore_errors", "true");
    const std::string sheet = folder.write_file("music\\exact.cue", sheet_text);
    fixture::audio_format format;
    format.sample_rate = 44100;
    format.frames = 5 * 44100;
    folder.write_file("music\\exact.wav", fixture::audio_header(format));
    host::player_options options;
    options.shuffle = true;
    host::player player(folder, options);
    const auto* decoder = fixture::counters_of(player.input("in_fixture.dll")->library);
    player.playlist() = {sheet + ",2", sheet + ",3"};
    ASSERT_EQ(player.play(0), 0);
    ASSERT_TRUE(player.run_until([&] {
        return player.current() == 1 && host::frames_heard().size() > 2000;
    }));
    EXPECT_EQ(decoder->plays, 2) << "started again, not run on";
    const auto openings = host::frames_heard_by_opening();
    ASSERT_GE(openings.size(), 2u);
    const std::vector<std::uint32_t>& two = openings[openings.size() - 2];
    const std::vector<std::uint32_t>& three = openings.back();
    const std::uint32_t boundary = 187 * 44100 / 75;
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(two.back(), boundary - 1);
    EXPECT_EQ(three.front(), boundary);
    EXPECT_TRUE(contiguous(two));
    EXPECT_TRUE(contiguous(three));
}

// A delegate that plays on a device of its own never writes through the output module it
// was given: its track plays by its own clock, as before, and the trace says so.
TEST(sample_exact_fallback, a_delegate_on_its_own_device_keeps_its_clock_and_the_trace_says_so) {
    host::player_folder folder;
    folder.add_plugin("fixture_device_decoder.dll", "in_fixture.dll");
    folder.set_setting("quorvel", "ignore_errors", "true");
    const std::string sheet = folder.write_file(
        "music\\device.cue",
        "FILE \"device.wav\" WAVE\r\n"
        "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
        "  TRACK 02 AUDIO\r\n    INDEX 01 00:01:00\r\n");
    folder.write_file("music\\device.wav", fixture::audio_file_of_ms(3000));
    host::debug_output output;
    host::player player(folder);
    player.playlist() = {sheet + ",1", folder.plugins() + "missing.qfa"};
    ASSERT_EQ(player.play(0), 0);
    ASSERT_TRUE(player.run_until([&] { return !player.playing(); }));
    const auto& events = player.events();
    const auto end = std::find_if(events.begin(), events.end(), [](const auto& e) {
        return e.kind == host::player_event::end_of_file;
    });
    ASSERT_NE(end, events.end());
    ASSERT_NE(end, events.begin());
    EXPECT_EQ((end - 1)->kind, host::player_event::poll);
    EXPECT_GE((end - 1)->value, 1000) << "ended when its clock reached the length";
    EXPECT_LT((end - 1)->value, 1000 + 100);
    const std::vector<std::string> lines = output.lines();
    const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("quorvel: Fixture device decoder does not write through the output "
                         "module it was given") == 0;
    });
    EXPECT_EQ(said, 1);
}

std::string setup_name(const ::testing::TestParamInfo<setup>& info) {
    return std::to_string(std::get<0>(info.param)) +
           (std::get<1>(info.param) ? "_nop" : "_direct");
}

INSTANTIATE_TEST_SUITE_P(rates, sample_exact,
                         ::testing::Combine(::testing::Values(44100, 48000),
                                            ::testing::Values(false, true)),
                         setup_name);

}  // namespace
