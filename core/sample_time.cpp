/*
 * Converts between samples and milliseconds in whole-number arithmetic. Conversions to samples
 * round to nearest through rescale, while ms_of_samples rounds down.
 */
#include "core/sample_time.h"

#include <algorithm>
#include <climits>

namespace cue {

namespace {

constexpr std::uint64_t max_count = std::uint64_t{1} << 40;

// round(count * rate / unit) without overflow for count <= 2^40 and rate, unit <= 2^32.
std::int64_t rescale(std::uint64_t count, std::uint64_t rate, std::uint64_t unit) {
    count = std::min(count, max_count);
    rate = std::min<std::uint64_t>(rate, max_sample_rate);
    // Splitting off whole units keeps this product within 2^62 and the remainder's small. Doubling
    // and adding `unit` rounds halves up: 5 ms at 44100 is 220.5 samples, giving 221.
    const std::uint64_t whole = count / unit * rate;
    const std::uint64_t part = (count % unit * rate * 2 + unit) / (unit * 2);
    return static_cast<std::int64_t>(whole + part);
}

}  // namespace

std::int64_t samples_at(track_time position, std::uint32_t rate) {
    if (position.rate == 0 || rate == 0) return 0;
    return rescale(position.count, rate, position.rate);
}

int ms_of_samples(std::int64_t samples, std::uint32_t rate) {
    if (samples >= 0) return position_ms({static_cast<std::uint64_t>(samples), rate});
    if (rate == 0) return 0;
    const std::int64_t r = rate;
    // Floor for negative counts too, so that a position just before a start reads -1.
    const std::int64_t seconds = -((-samples + r - 1) / r);
    // `rest` is from 0 to r - 1. For -1 sample at 44100, seconds is -1 and rest 44099, so -1000 +
    // 999 = -1.
    const std::int64_t rest = samples - seconds * r;
    const std::int64_t ms = seconds * 1000 + rest * 1000 / r;
    return static_cast<int>(std::max<std::int64_t>(ms, INT_MIN));
}

std::int64_t samples_of_ms(std::int64_t ms, std::uint32_t rate) {
    if (ms >= 0) return rescale(static_cast<std::uint64_t>(ms), rate, 1000);
    // Mirrors the positive side, so halves round away from zero: -5 ms at 44100 gives -221.
    return -rescale(static_cast<std::uint64_t>(-ms), rate, 1000);
}

}  // namespace cue
