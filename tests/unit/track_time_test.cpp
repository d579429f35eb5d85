// Milliseconds for the player from positions in CD frames, samples and ms: one rounding
// everywhere, lengths as differences of rounded positions, saturation at 32 bits.
#include "core/track_time.h"

#include "core/sample_time.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

TEST(track_time, positions_round_down_and_saturate) {
    const struct {
        std::uint64_t count;
        std::uint32_t rate;
        int ms;
    } cases[] = {
        {0, 75, 0},
        {1, 75, 13},           // 13.33
        {74, 75, 986},         // 986.67
        {75, 75, 1000},
        {(62 * 75) + 3, 75, 62040},
        {1, 44100, 0},
        {44099, 44100, 999},
        {11907000, 44100, 270000},
        {1, 48000, 0},
        {47, 48000, 0},
        {48, 48000, 1},
        {12345, 1000, 12345},
        {std::uint64_t{INT_MAX}, 1000, INT_MAX},
        {std::uint64_t{INT_MAX} + 1, 1000, INT_MAX},
        {std::uint64_t{1} << 40, 75, INT_MAX},
        {UINT64_MAX, 44100, INT_MAX},  // no overflow on the way
        {UINT64_MAX, 1, INT_MAX},
        {5, 0, 0},  // no rate: no time
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cue::position_ms({c.count, c.rate}), c.ms) << c.count << " at " << c.rate;
    }
}

TEST(track_time, lengths_are_differences_of_rounded_positions) {
    const struct {
        cue::track_time start;
        std::optional<cue::track_time> end;
        int ms;
    } cases[] = {
        {{0, 75}, cue::track_time{1, 75}, 13},
        {{1, 75}, cue::track_time{2, 75}, 13},  // 26 - 13
        {{2, 75}, cue::track_time{3, 75}, 14},  // 40 - 26: adjacent tracks tile exactly
        {{1, 44100}, cue::track_time{44101, 44100}, 1000},
        {{75, 75}, cue::track_time{1500, 1000}, 500},  // the end in another unit
        {{150, 75}, cue::track_time{75, 75}, -1},       // an end before the start: unknown
        {{76, 75}, cue::track_time{1000, 1000}, -1},    // 1013 ms to 1000 ms
        {{75, 75}, cue::track_time{1000, 1000}, 0},
        {{0, 75}, std::nullopt, -1},
        {{0, 1000}, cue::track_time{UINT64_MAX, 1000}, INT_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cue::length_ms(c.start, c.end), c.ms)
            << c.start.count << "/" << c.start.rate << " to "
            << (c.end ? std::to_string(c.end->count) + "/" + std::to_string(c.end->rate)
                      : "none");
    }
    // Three tracks of frames: their lengths add up to the span of the three.
    const cue::track_time marks[] = {{1, 75}, {77, 75}, {151, 75}, {229, 75}};
    int sum = 0;
    for (int i = 0; i < 3; ++i) sum += cue::length_ms(marks[i], marks[i + 1]);
    EXPECT_EQ(sum, cue::length_ms(marks[0], marks[3]));
}

// Samples at an output's rate: the nearest one to a sheet's position or a seek's time, and
// ms that round down, so a position never runs ahead of what was heard.
TEST(sample_time, positions_become_the_nearest_sample_and_samples_round_down_to_ms) {
    const struct {
        cue::track_time position;
        std::uint32_t rate;
        std::int64_t sample;
    } at[] = {
        {{76, 75}, 44100, 44688},            // CD frames are whole samples at 44.1 and 48 kHz
        {{76, 75}, 48000, 48640},
        {{1, 75}, 22050, 294},
        {{1, 75}, 8000, 107},                // 106.67
        {{1013, 1000}, 44100, 44673},        // 44673.3
        {{1, 3}, 2, 1},                      // 0.67 rounds up
        {{44100, 44100}, 48000, 48000},      // another rate
        {{std::uint64_t{1} << 50, 75}, 44100, (std::int64_t{1} << 40) / 75 * 44100 +
                                                  ((std::int64_t{1} << 40) % 75 * 44100 + 37) / 75},
        {{5, 0}, 44100, 0},
        {{5, 75}, 0, 0},
    };
    for (const auto& c : at) {
        EXPECT_EQ(cue::samples_at(c.position, c.rate), c.sample)
            << c.position.count << "/" << c.position.rate << " at " << c.rate;
    }
    const struct {
        std::int64_t samples;
        std::uint32_t rate;
        int ms;
    } ms[] = {
        {44688, 44100, 1013}, {44, 44100, 0}, {45, 44100, 1}, {-1, 44100, -1},
        {-44100, 44100, -1000}, {std::int64_t{1} << 50, 44100, INT_MAX}, {7, 0, 0},
        {INT64_MAX, 1, INT_MAX},  // no overflow on the way
    };
    for (const auto& c : ms) {
        EXPECT_EQ(cue::ms_of_samples(c.samples, c.rate), c.ms) << c.samples << " at " << c.rate;
    }
    EXPECT_EQ(cue::samples_of_ms(500, 44100), 22050);
    EXPECT_EQ(cue::samples_of_ms(1, 44100), 44);   // 44.1
    EXPECT_EQ(cue::samples_of_ms(7, 44100), 309);  // 308.7
    EXPECT_EQ(cue::samples_of_ms(-7, 44100), -309);
}

}  // namespace
