/*
 * Keeps tracks in a sorted vector without repeated numbers and looks them up by place. The
 * constructor sets up that order, and place_of relies on it, first guessing from the distance to
 * the first number, then searching by halves. The other look-ups build on place_of, where size()
 * means no such track.
 */
#include "core/numbered_tracks.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace cue {

namespace {

bool before(const track& a, const track& b) { return a.number < b.number; }
bool same_number(const track& a, const track& b) { return a.number == b.number; }

}  // namespace

numbered_tracks::numbered_tracks(std::vector<track> tracks) : tracks_(std::move(tracks)) {
    // A sheet's tracks nearly always come in order, one a number: then nothing moves.
    if (std::adjacent_find(tracks_.begin(), tracks_.end(),
                           [](const track& a, const track& b) { return !before(a, b); }) ==
        tracks_.end()) {
        return;
    }
    // The sort must be stable: unique keeps the first of equal neighbours, which is then the first
    // given. Numbers 3, 1, 3 become 1 and the earlier 3.
    std::stable_sort(tracks_.begin(), tracks_.end(), before);
    tracks_.erase(std::unique(tracks_.begin(), tracks_.end(), same_number), tracks_.end());
}

const track& numbered_tracks::at(int number) const {
    const std::size_t place = place_of(number);
    if (place == tracks_.size()) throw std::out_of_range("no such track");
    return tracks_[place];
}

std::size_t numbered_tracks::place_of(int number) const {
    // An empty vector has no front to read; 0 is its size(), so it still means none.
    if (tracks_.empty()) return 0;
    // Wide enough for any two numbers' distance.
    const long long guess = static_cast<long long>(number) - tracks_.front().number;
    // With numbers 1, 2, 3, 5, asking for 3 guesses place 2 and hits. Asking for 5 guesses 4, past
    // the end, and the search finds place 3.
    if (guess >= 0 && guess < static_cast<long long>(tracks_.size()) &&
        tracks_[static_cast<std::size_t>(guess)].number == number) {
        return static_cast<std::size_t>(guess);
    }
    const auto found = std::lower_bound(
        tracks_.begin(), tracks_.end(), number,
        [](const track& t, int wanted) { return t.number < wanted; });
    return found != tracks_.end() && found->number == number
               ? static_cast<std::size_t>(found - tracks_.begin())
               : tracks_.size();
}

}  // namespace cue
