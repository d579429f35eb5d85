// A sheet's tracks ordered by number, one track a number, in one block. A playlist drawn in
// any order asks for one track of another sheet at every entry: the look-up reads the
// block's first record and the one it wants, where a tree of nodes would be walked, each
// node a miss of the processor's caches. A sheet whose numbers run without a gap, as nearly
// all do, is answered at the first place looked at.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/track.h"

namespace cue {

class numbered_tracks {
public:
    using value_type = std::pair<const int, track>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    numbered_tracks() = default;
    // Of tracks of one number, the first given stays.
    explicit numbered_tracks(std::vector<track> tracks);

    const_iterator find(int number) const { return entries_.begin() + place_of(number); }
    iterator find(int number) { return entries_.begin() + place_of(number); }
    // Throws std::out_of_range when there is no such track.
    const track& at(int number) const;
    std::size_t count(int number) const { return place_of(number) == entries_.size() ? 0 : 1; }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    // The record's place, or size() when there is none.
    std::size_t place_of(int number) const;

    std::vector<value_type> entries_;  // ascending numbers
};

}  // namespace cue
