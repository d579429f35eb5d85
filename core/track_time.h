// A position in an audio file as its source counts it: CD frames (75 a second) from a CUE
// sheet, samples from a FLAC CUESHEET, milliseconds from a length a delegate reports.
// Milliseconds for the player are made here only, so every caller rounds alike.
#pragma once

#include <cstdint>
#include <optional>

namespace cue {

constexpr std::uint32_t cd_frames_per_second = 75;
constexpr std::uint32_t milliseconds_per_second = 1000;

struct track_time {
    std::uint64_t count = 0;
    std::uint32_t rate = cd_frames_per_second;  // counts a second
};

// floor(count * 1000 / rate), saturated to the largest 32-bit value; 0 without a rate.
int position_ms(track_time position);

// ms(end) - ms(start), so that adjacent tracks tile exactly; -1 when no end is known or
// the end lies before the start (a sheet whose next INDEX goes back).
int length_ms(track_time start, const std::optional<track_time>& end);

}  // namespace cue
