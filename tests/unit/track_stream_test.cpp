// The PCM stream of a delegate cut to a track: a delegate that seeks coarsely and writes
// blocks of 576 frames, an output that plays them, at the rates and formats real plug-ins
// open. Frames are told by their place in the delegate's file, so every check is exact.
#include "core/track_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/output_map.h"
#include "core/sample_time.h"

namespace {

using cue::kept_part;
using cue::pcm_format;
using cue::track_span;
using cue::track_stream;

constexpr std::int64_t block = 576;

// Track 2 of a sheet at 00:01:01 to 00:02:40: neither on a whole millisecond.
track_span track_two() {
    track_span span;
    span.start = {76, 75};
    span.end = cue::track_time{190, 75};
    return span;
}

track_span track_three() {
    track_span span;
    span.start = {190, 75};
    span.end = cue::track_time{300, 75};
    return span;
}

// A delegate and the player's output around one stream: what reached the output, by the
// index of each frame in the delegate's file.
struct session {
    explicit session(pcm_format opened, std::int64_t seek_grid_ms = 10)
        : format(opened), grid(seek_grid_ms) {}

    std::int64_t frame() const { return format.frame_bytes(); }

    // Play from a stop: open, the engine's seek to the start, the delegate's coarse seek.
    void start(const track_span& span) {
        stream.begin(span);
        stream.set_gate(false);
        stream.open(format);
        const int asked = stream.seek(0);
        stream.set_gate(true);
        land(asked);
    }

    // The delegate lands on its grid at or below the time asked, on the frame
    // ms * rate / 1000 rounded down, and flushes with the ms.
    void land(int asked_ms) {
        const std::int64_t landed = asked_ms / grid * grid;
        position = landed * format.rate / 1000;
        const cue::output_flush flush = stream.flush(static_cast<int>(landed));
        if (flush.needed) {
            waiting.clear();
            played_frames = 0;
            clock_base = flush.ms;
        }
    }

    // Blocks while the output lets it write, up to `frames` frames of the file.
    void decode(std::int64_t frames) {
        const std::int64_t stop = position + frames;
        while (position < stop && stream.can_write(1 << 20) > 0) {
            const kept_part part = stream.write(block * frame());
            for (std::int64_t i = 0; i < part.keep / frame(); ++i) {
                waiting.push_back(position + part.skip / frame() + i);
            }
            position += block;
        }
    }

    // The output plays `frames` frames of what waits.
    void play(std::int64_t frames) {
        const std::int64_t n = std::min<std::int64_t>(frames, static_cast<std::int64_t>(waiting.size()));
        heard.insert(heard.end(), waiting.begin(), waiting.begin() + n);
        waiting.erase(waiting.begin(), waiting.begin() + n);
        played_frames += n;
    }

    int clock_ms() const {
        return clock_base + cue::ms_of_samples(played_frames, format.rate);
    }

    pcm_format format;
    std::int64_t grid;
    track_stream stream;
    std::int64_t position = 0;
    std::vector<std::int64_t> waiting;
    std::vector<std::int64_t> heard;
    std::int64_t played_frames = 0;
    int clock_base = 0;
};

struct format_case {
    const char* name;
    pcm_format format;
};

const format_case formats[] = {
    {"44.1 kHz stereo 16-bit", {44100, 2, 16}},
    {"48 kHz stereo 16-bit", {48000, 2, 16}},
    {"22.05 kHz mono 8-bit", {22050, 1, 8}},
    {"96 kHz 5.1 24-bit", {96000, 6, 24}},
    {"8 kHz 7.1 32-bit", {8000, 8, 32}},
};

std::int64_t first_of(const track_span& span, const pcm_format& format) {
    return cue::samples_at(span.start, format.rate);
}
std::int64_t end_of(const track_span& span, const pcm_format& format) {
    return cue::samples_at(*span.end, format.rate);
}

TEST(track_stream, a_track_played_from_a_stop_is_heard_from_its_first_sample_to_its_last) {
    for (const auto& c : formats) {
        SCOPED_TRACE(c.name);
        session s(c.format);
        s.start(track_two());
        const std::int64_t first = first_of(track_two(), c.format);
        const std::int64_t end = end_of(track_two(), c.format);
        for (int round = 0; round < 400 && !s.stream.ended(s.clock_ms(), !s.waiting.empty());
             ++round) {
            s.decode(4 * block);
            s.play(3 * block);
        }
        ASSERT_TRUE(s.stream.ended(s.clock_ms(), !s.waiting.empty()));
        ASSERT_FALSE(s.heard.empty());
        EXPECT_EQ(s.heard.front(), first);
        EXPECT_EQ(s.heard.back(), end - 1);
        EXPECT_EQ(static_cast<std::int64_t>(s.heard.size()), end - first) << "every frame once";
        EXPECT_EQ(s.stream.can_write(4096), 0) << "the delegate waits at the end";
        EXPECT_TRUE(s.stream.cut_past_end());
    }
}

TEST(track_stream, the_end_is_not_reached_before_the_last_frame_is_heard) {
    for (const auto& c : formats) {
        SCOPED_TRACE(c.name);
        session s(c.format);
        s.start(track_two());
        s.decode(end_of(track_two(), c.format));
        const std::int64_t length = end_of(track_two(), c.format) - first_of(track_two(), c.format);
        s.play(length - 1);
        EXPECT_FALSE(s.stream.ended(s.clock_ms(), true));
        s.play(1);
        EXPECT_TRUE(s.stream.ended(s.clock_ms(), false));
    }
}

TEST(track_stream, the_next_track_of_the_file_follows_in_the_stream_without_a_gap) {
    for (const auto& c : formats) {
        SCOPED_TRACE(c.name);
        session s(c.format);
        s.start(track_two());
        s.stream.set_run_on(true);
        const std::int64_t end = end_of(track_two(), c.format);
        while (!s.stream.ended(s.clock_ms(), !s.waiting.empty())) {
            s.decode(2 * block);
            s.play(block);
        }
        EXPECT_FALSE(s.stream.cut_past_end());
        s.stream.follow(track_three());
        s.decode(20 * block);
        s.play(4 * block);
        for (std::size_t i = 1; i < s.heard.size(); ++i) {
            ASSERT_EQ(s.heard[i], s.heard[i - 1] + 1) << "contiguous at " << i;
        }
        ASSERT_GT(s.heard.back(), end);
        // The position counts from track three's first sample, which is track two's end.
        const std::int64_t heard_of_three = s.heard.back() + 1 - end;
        EXPECT_NEAR(s.stream.position_ms(s.clock_ms()),
                    cue::ms_of_samples(heard_of_three, c.format.rate), 1);
    }
}

TEST(track_stream, a_seek_lands_on_the_exact_frame_however_coarse_the_delegates_seek) {
    const struct {
        int ms;
        int grid_ms;
    } seeks[] = {{500, 10}, {777, 10}, {1, 10}, {1234, 100}, {0, 1}, {999, 250}};
    for (const auto& c : formats) {
        for (const auto& seek : seeks) {
            SCOPED_TRACE(std::string(c.name) + " to " + std::to_string(seek.ms));
            session s(c.format, seek.grid_ms);
            s.start(track_two());
            s.decode(8 * block);
            s.play(2 * block);
            s.land(s.stream.seek(seek.ms));
            s.heard.clear();
            s.decode(40 * block);  // a coarse grid lands far below the frame asked
            s.play(block);
            const std::int64_t first = first_of(track_two(), c.format);
            ASSERT_FALSE(s.heard.empty());
            EXPECT_EQ(s.heard.front(), first + cue::samples_of_ms(seek.ms, c.format.rate));
            EXPECT_NEAR(s.stream.position_ms(s.clock_ms()), seek.ms + cue::ms_of_samples(block, c.format.rate), 2);
        }
    }
}

TEST(track_stream, the_position_follows_the_frames_heard_not_the_delegates_clock) {
    for (const auto& c : formats) {
        SCOPED_TRACE(c.name);
        session s(c.format);
        s.start(track_two());
        EXPECT_EQ(s.stream.position_ms(s.clock_ms()), 0);
        const std::int64_t first = first_of(track_two(), c.format);
        while (!s.stream.ended(s.clock_ms(), !s.waiting.empty())) {
            s.decode(3 * block);
            s.play(block + 13);
            if (s.heard.empty()) continue;
            const int heard_ms = cue::ms_of_samples(s.heard.back() + 1 - first, c.format.rate);
            ASSERT_NEAR(s.stream.position_ms(s.clock_ms()), heard_ms, 2);
            // The delegate's own view: the time in its file of the frame being heard.
            ASSERT_NEAR(s.stream.delegate_output_ms(s.clock_ms()),
                        cue::ms_of_samples(s.heard.back() + 1, c.format.rate), 2);
        }
    }
}

TEST(track_stream, the_first_flush_after_open_is_absorbed_and_later_ones_count_from_the_track) {
    session s({44100, 2, 16});
    s.stream.begin(track_two());
    s.stream.open(s.format);
    const int asked = s.stream.seek(0);
    EXPECT_EQ(asked, 1013);  // 44688 samples: at or before the first frame
    const cue::output_flush first = s.stream.flush(1010);
    EXPECT_FALSE(first.needed) << "the output holds nothing and its clock stays at 0";
    s.decode(10 * block);
    const cue::output_flush again = s.stream.flush(s.stream.seek(300));
    EXPECT_TRUE(again.needed);
    EXPECT_EQ(again.ms, 300) << "the player's output counts from the track's start";
}

TEST(track_stream, a_seek_past_the_end_ends_the_track_and_a_seek_back_reopens_it) {
    session s({48000, 2, 16});
    s.start(track_two());
    s.decode(200 * block);
    EXPECT_EQ(s.stream.can_write(4096), 0);
    s.land(s.stream.seek(99999));
    EXPECT_TRUE(s.stream.ended(s.clock_ms(), false));
    s.land(s.stream.seek(100));
    EXPECT_FALSE(s.stream.ended(s.clock_ms(), false));
    EXPECT_GT(s.stream.can_write(4096), 0);
    EXPECT_FALSE(s.stream.cut_past_end());
}

TEST(track_stream, a_dsp_that_changes_the_frame_count_gets_only_the_tracks_frames) {
    const pcm_format format{44100, 2, 16};
    session s(format);
    s.start(track_two());
    const std::int64_t first = first_of(track_two(), format);
    const std::int64_t end = end_of(track_two(), format);
    std::int64_t dsp_in = 0;
    std::int64_t dsp_out = 0;
    std::int64_t written = 0;
    // A DSP that doubles every block (a slow-down effect).
    while (s.position < end + 4 * block && s.stream.can_write(1 << 20) > 0) {
        const kept_part part = s.stream.dsp_block(block);
        EXPECT_GE(s.position + part.skip, first);
        EXPECT_LE(s.position + part.skip + part.keep, end);
        dsp_in += part.keep;
        s.stream.dsp_result(part.keep * 2);
        dsp_out += part.keep * 2;
        const kept_part out = s.stream.write(part.keep * 2 * s.frame());
        EXPECT_EQ(out.skip, 0);
        written += out.keep / s.frame();
        s.position += block;
    }
    EXPECT_EQ(dsp_in, end - first);
    EXPECT_EQ(written, dsp_out);
    EXPECT_TRUE(s.stream.cut_past_end());
    // Half of what the output holds is half of the track.
    s.played_frames = written / 2;
    EXPECT_NEAR(s.stream.position_ms(s.clock_ms()), cue::ms_of_samples((end - first) / 2, 44100), 2);
    s.played_frames = written;
    EXPECT_TRUE(s.stream.ended(s.clock_ms(), false));
}

TEST(track_stream, visualisation_blocks_show_only_the_tracks_frames) {
    session s({44100, 2, 16});
    s.start(track_two());
    const std::int64_t first = first_of(track_two(), s.format);
    // The delegate landed below the start: its first blocks lie before the track.
    while (s.position + block <= first) {
        EXPECT_EQ(s.stream.visual_block(block).keep, 0);
        s.decode(block);
    }
    const kept_part straddling = s.stream.visual_block(block);
    EXPECT_EQ(s.position + straddling.skip, first);
    EXPECT_EQ(straddling.skip + straddling.keep, block);
}

TEST(track_stream, without_a_format_it_can_follow_everything_passes_as_it_is) {
    const pcm_format unusable[] = {{44100, 2, 12}, {0, 2, 16}, {44100, 0, 16}, {1u << 23, 2, 16}};
    for (const pcm_format& format : unusable) {
        track_stream stream;
        stream.begin(track_two());
        stream.open(format);
        EXPECT_FALSE(stream.following());
        EXPECT_EQ(stream.seek(500), 1013 + 500) << "the old way: the start's ms plus the seek";
        const cue::output_flush flush = stream.flush(1513);
        EXPECT_TRUE(flush.needed);
        EXPECT_EQ(flush.ms, 1513);
        const kept_part part = stream.write(4000);
        EXPECT_EQ(part.skip, 0);
        EXPECT_EQ(part.keep, 4000);
        EXPECT_FALSE(stream.ended(100000, false));
    }
}

// What real delegates do around their output: open it only after taking the first seek,
// open it again mid-stream, and have a block on its way while the output runs dry.
TEST(track_stream, a_delegate_is_followed_through_a_late_open_a_reopen_and_a_block_in_flight) {
    const pcm_format format{44100, 2, 16};
    const std::int64_t frame = format.frame_bytes();
    const std::int64_t first = first_of(track_two(), format);
    const std::int64_t end = end_of(track_two(), format);

    // Asked to seek before it opened, it opens at the time asked, with nothing to flush.
    track_stream late;
    late.begin(track_two());
    const int asked = late.seek(0);
    EXPECT_EQ(asked, 1013) << "the start's ms, before the rate is known";
    late.open(format);
    const std::int64_t at = 1013LL * 44100 / 1000;
    const kept_part part = late.write(block * frame);
    EXPECT_EQ(at + part.skip / frame, first);

    // Closed and opened again mid-stream, the stream goes on where it was.
    session s(format);
    s.start(track_two());
    s.decode(20 * block);
    s.stream.open(format);
    EXPECT_TRUE(s.stream.following());
    s.decode(200 * block);
    EXPECT_EQ(s.stream.can_write(4096), 0) << "still stopped at the track's end";

    // The last block is counted, but not yet in the player's output: no end yet.
    track_stream flight;
    flight.begin(track_two());
    flight.open(format);
    flight.flush(flight.seek(0));
    std::int64_t position = first;
    kept_part last{};
    while (position < end) {
        last = flight.write(block * frame);
        position += block;
        if (position < end) flight.write_done();
    }
    ASSERT_GT(last.keep, 0);
    EXPECT_FALSE(flight.ended(0, false)) << "the output ran dry, but a block is on its way";
    flight.write_done();
    EXPECT_TRUE(flight.ended(0, false));
}

TEST(output_map, stretched_and_dropped_runs_map_back_to_the_source) {
    cue::output_map map;
    map.reset(1000);
    EXPECT_EQ(map.source_after(0), 1000) << "nothing written: the origin";
    map.add(400, 1000, 400);
    map.add(100, 1400, 100);   // continues: one mark
    map.add(200, 2000, 100);   // after a drop, stretched twice
    EXPECT_EQ(map.written(), 700);
    EXPECT_EQ(map.source_after(0), 1000);
    EXPECT_EQ(map.source_after(450), 1450);
    EXPECT_EQ(map.source_after(500), 1500);
    EXPECT_EQ(map.source_after(600), 2050);
    EXPECT_EQ(map.source_after(700), 2100);
    EXPECT_EQ(map.source_after(9999), 2100) << "never past what was written";
    // Runs at one ratio merge, whatever the ratio.
    cue::output_map doubled;
    doubled.reset(0);
    for (int i = 0; i < 10000; ++i) doubled.add(200, i * 100, 100);
    EXPECT_EQ(doubled.source_after(2000000 - 100), 1000000 - 50);
    EXPECT_EQ(doubled.source_after(1), 0);
    // A full ring forgets its oldest runs, and still answers for the newest.
    for (int i = 0; i < 1000; ++i) map.add(10, 10000 + i * 20, 10);
    EXPECT_EQ(map.source_after(map.written()), 10000 + 999 * 20 + 10);
    EXPECT_EQ(map.source_after(map.written() - 5), 10000 + 999 * 20 + 5);
}

}  // namespace
