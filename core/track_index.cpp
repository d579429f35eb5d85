/*
 * Copies the map's numbers and the addresses of its records into one sorted vector, then answers a
 * number by its expected place first and by binary search second.
 */
#include "core/track_index.h"

#include <algorithm>

namespace cue {

track_index::track_index(const std::map<int, track>& tracks) {
    entries_.reserve(tracks.size());
    for (const auto& [number, record] : tracks) entries_.emplace_back(number, &record);
}

const track* track_index::find(int number) const {
    if (entries_.empty()) return nullptr;
    // Wide enough for any two numbers' distance.
    const long long at = static_cast<long long>(number) - entries_.front().first;
    // With tracks 3, 4, 5, number 5 is at place 2. With 3, 5, 6, place 2 holds 6, and the search
    // decides.
    if (at >= 0 && at < static_cast<long long>(entries_.size())) {
        const entry& guess = entries_[static_cast<std::size_t>(at)];
        if (guess.first == number) return guess.second;
    }
    const auto found = std::lower_bound(
        entries_.begin(), entries_.end(), number,
        [](const entry& e, int wanted) { return e.first < wanted; });
    return found != entries_.end() && found->first == number ? found->second : nullptr;
}

}  // namespace cue
