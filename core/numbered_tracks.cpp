#include "core/numbered_tracks.h"

#include <algorithm>
#include <stdexcept>

namespace cue {

numbered_tracks::numbered_tracks(std::vector<track> tracks) {
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const track& a, const track& b) { return a.number < b.number; });
    entries_.reserve(tracks.size());
    for (track& t : tracks) {
        if (entries_.empty() || entries_.back().first != t.number) {
            const int number = t.number;
            entries_.emplace_back(number, std::move(t));
        }
    }
}

const track& numbered_tracks::at(int number) const {
    const std::size_t place = place_of(number);
    if (place == entries_.size()) throw std::out_of_range("no such track");
    return entries_[place].second;
}

std::size_t numbered_tracks::place_of(int number) const {
    if (entries_.empty()) return 0;
    // Wide enough for any two numbers' distance.
    const long long guess = static_cast<long long>(number) - entries_.front().first;
    if (guess >= 0 && guess < static_cast<long long>(entries_.size()) &&
        entries_[static_cast<std::size_t>(guess)].first == number) {
        return static_cast<std::size_t>(guess);
    }
    const auto found = std::lower_bound(
        entries_.begin(), entries_.end(), number,
        [](const value_type& entry, int wanted) { return entry.first < wanted; });
    return found != entries_.end() && found->first == number
               ? static_cast<std::size_t>(found - entries_.begin())
               : entries_.size();
}

}  // namespace cue
