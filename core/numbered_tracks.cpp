#include "core/numbered_tracks.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace cue {

namespace {

bool before(const track& a, const track& b) { return a.number < b.number; }
bool same_number(const track& a, const track& b) { return a.number == b.number; }

template <class Items>
auto place_of(Items& items, int number) {
    return std::lower_bound(items.begin(), items.end(), number,
                            [](const track& t, int n) { return t.number < n; });
}

}  // namespace

numbered_tracks::numbered_tracks(std::vector<track> tracks) : items_(std::move(tracks)) {
    const auto out_of_order = std::adjacent_find(
        items_.begin(), items_.end(), [](const track& a, const track& b) { return !before(a, b); });
    if (out_of_order == items_.end()) return;
    // The sort keeps the first of a number ahead of its repeats, which then go.
    std::stable_sort(items_.begin(), items_.end(), before);
    items_.erase(std::unique(items_.begin(), items_.end(), same_number), items_.end());
}

numbered_tracks::iterator numbered_tracks::find(int number) {
    const auto at = place_of(items_, number);
    return at != items_.end() && at->number == number ? at : items_.end();
}

numbered_tracks::const_iterator numbered_tracks::find(int number) const {
    const auto at = place_of(items_, number);
    return at != items_.end() && at->number == number ? at : items_.end();
}

const track& numbered_tracks::at(int number) const {
    const auto found = find(number);
    if (found == end()) throw std::out_of_range("no such track");
    return *found;
}

}  // namespace cue
