/*
 * Records written runs in a ring of marks and turns an amount played back into a source position.
 * add extends the newest mark or appends one, so marks stay in output order without gaps, which
 * the binary search in source_after needs.
 */
#include "core/output_map.h"

#include <algorithm>

namespace cue {

void output_map::reset(std::int64_t origin) {
    first_ = 0;
    count_ = 0;
    origin_ = origin;
    written_ = 0;
}

void output_map::add(std::int64_t output_bytes, std::int64_t source_start,
                     std::int64_t source_bytes) {
    if (output_bytes <= 0) return;
    if (count_ > 0) {
        mark& last = at(count_ - 1);
        // Cross-multiplying compares the ratios exactly: 400 bytes from 200 and 800 from 400 both
        // give 160000.
        const bool same_ratio =
            last.output_bytes * source_bytes == output_bytes * last.source_bytes;
        if (same_ratio && last.source_start + last.source_bytes == source_start) {
            last.output_bytes += output_bytes;
            last.source_bytes += source_bytes;
            written_ += output_bytes;
            return;
        }
    }
    // Dropping the oldest mark frees the slot that at(count_) then reaches.
    if (count_ == capacity) {
        first_ = (first_ + 1) % capacity;
        --count_;
    }
    at(count_) = {written_, output_bytes, source_start, source_bytes};
    ++count_;
    written_ += output_bytes;
}

std::int64_t output_map::source_after(std::int64_t played) const {
    if (count_ == 0) return origin_;
    played = std::clamp<std::int64_t>(played, 0, written_);
    // The first mark that ends at or after `played`.
    std::size_t low = 0;
    std::size_t high = count_ - 1;
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        const mark& m = at(middle);
        // A position on a boundary stays with the earlier mark, giving the end of what was played.
        if (m.output_start + m.output_bytes < played) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const mark& m = at(low);
    // Falls below zero when the mark for `played` has left the ring; the oldest one's start
    // answers then.
    const std::int64_t into = std::max<std::int64_t>(played - m.output_start, 0);
    if (m.source_bytes == m.output_bytes) return m.source_start + into;
    return m.source_start + into * m.source_bytes / m.output_bytes;
}

}  // namespace cue
