#include "core/track_time.h"

#include <climits>

namespace cue {

int position_ms(track_time position) {
    if (position.rate == 0) return 0;
    const std::uint64_t seconds = position.count / position.rate;
    if (seconds > INT_MAX / 1000) return INT_MAX;
    const std::uint64_t ms =
        seconds * 1000 + position.count % position.rate * 1000 / position.rate;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

int length_ms(track_time start, const std::optional<track_time>& end) {
    if (!end) return -1;
    const int from = position_ms(start);
    const int to = position_ms(*end);
    return to >= from ? to - from : -1;
}

}  // namespace cue
