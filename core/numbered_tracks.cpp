#include "core/numbered_tracks.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace cue {

namespace {

template <class Items>
auto place_of(Items& items, int number) {
    return std::lower_bound(items.begin(), items.end(), number,
                            [](const auto& item, int n) { return item.first < n; });
}

}  // namespace

numbered_tracks::numbered_tracks(std::vector<track> tracks) {
    // Sorted by number, the first of a number first: the block is made once, exactly.
    std::vector<std::size_t> order(tracks.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&tracks](std::size_t a, std::size_t b) {
        return tracks[a].number < tracks[b].number;
    });
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || tracks[order[i]].number != tracks[order[i - 1]].number) ++distinct;
    }
    items_.reserve(distinct);
    for (const std::size_t i : order) {
        track& t = tracks[i];
        if (!items_.empty() && items_.back().first == t.number) continue;
        items_.emplace_back(t.number, std::move(t));
    }
}

std::pair<numbered_tracks::iterator, bool> numbered_tracks::emplace(int number, track record) {
    const auto at = place_of(items_, number);
    if (at != items_.end() && at->first == number) return {at, false};
    return {items_.emplace(at, number, std::move(record)), true};
}

numbered_tracks::iterator numbered_tracks::find(int number) {
    const auto at = place_of(items_, number);
    return at != items_.end() && at->first == number ? at : items_.end();
}

numbered_tracks::const_iterator numbered_tracks::find(int number) const {
    const auto at = place_of(items_, number);
    return at != items_.end() && at->first == number ? at : items_.end();
}

const track& numbered_tracks::at(int number) const {
    const auto found = find(number);
    if (found == end()) throw std::out_of_range("no such track");
    return found->second;
}

}  // namespace cue
