// A position in an audio file as its source counts it: CD frames (75 a second) from a CUE
// sheet, samples from a FLAC CUESHEET, milliseconds from a length a delegate reports.
// Milliseconds for the player are made here only, so every caller rounds alike.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>

namespace cue {

constexpr std::uint32_t cd_frames_per_second = 75;
constexpr std::uint32_t milliseconds_per_second = 1000;

struct track_time {
    std::uint64_t count = 0;
    std::uint32_t rate = cd_frames_per_second;  // counts a second
};

namespace track_time_detail {

// Inlined where the rate is a constant, its divisions become multiplications.
inline int ms_of(std::uint64_t count, std::uint64_t rate) {
    const std::uint64_t seconds = count / rate;
    if (seconds > INT_MAX / 1000) return INT_MAX;
    const std::uint64_t ms = seconds * 1000 + count % rate * 1000 / rate;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace track_time_detail

// floor(count * 1000 / rate), saturated to the largest 32-bit value; 0 without a rate.
// Inline: every track read makes two of them.
inline int position_ms(track_time position) {
    using track_time_detail::ms_of;
    // CD frames are most positions, and milliseconds the lengths delegates measure.
    switch (position.rate) {
    case 0:
        return 0;
    case cd_frames_per_second:
        return ms_of(position.count, cd_frames_per_second);
    case milliseconds_per_second:
        return ms_of(position.count, milliseconds_per_second);
    default:
        return ms_of(position.count, position.rate);
    }
}

// ms(end) - ms(start), so that adjacent tracks tile exactly; -1 when no end is known or
// the end lies before the start (a sheet whose next INDEX goes back).
inline int length_ms(track_time start, const std::optional<track_time>& end) {
    if (!end) return -1;
    const int from = position_ms(start);
    const int to = position_ms(*end);
    return to >= from ? to - from : -1;
}

}  // namespace cue
