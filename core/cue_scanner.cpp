/*
 * Reads the times that the eight-byte shortcut of read_cue_time turns down, part by part from the
 * same cursor.
 */
#include "core/cue_scanner.h"

namespace cue {

std::uint64_t cue_scanner::read_cue_time_in_parts() {
    long long parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        parts[i] = read_digits();
        if (i == 2 || p_ == end_ || *p_ != ':') break;
        ++p_;
    }
    const auto part = [&parts](int i) { return static_cast<std::uint64_t>(parts[i]); };
    // 1:2:3 gives (60 + 2) * 75 + 3 = 4653; read_digits stops growing just past INT_MAX, so this
    // cannot overflow.
    return (part(0) * 60 + part(1)) * 75 + part(2);
}

}  // namespace cue
