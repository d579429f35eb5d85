#include "core/track_time.h"

#include <climits>

namespace cue {

namespace {

// Inlined where the rate is a constant, its divisions become multiplications.
inline int ms_of(std::uint64_t count, std::uint64_t rate) {
    const std::uint64_t seconds = count / rate;
    if (seconds > INT_MAX / 1000) return INT_MAX;
    const std::uint64_t ms = seconds * 1000 + count % rate * 1000 / rate;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

int position_ms(track_time position) {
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

int length_ms(track_time start, const std::optional<track_time>& end) {
    if (!end) return -1;
    const int from = position_ms(start);
    const int to = position_ms(*end);
    return to >= from ? to - from : -1;
}

}  // namespace cue
