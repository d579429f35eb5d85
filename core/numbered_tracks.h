// A sheet's tracks ordered by number, one track a number, in one block: the block the
// tracks were assembled in, kept as it is. A playlist drawn in any order asks for one
// track of another sheet at every entry: the look-up reads the block's first record and
// the one it wants, where a tree would be walked, each node a miss of the processor's
// caches. A sheet whose numbers run without a gap, as nearly all do, is answered at the
// first place looked at. A record's number must not be changed through an iterator.
#pragma once

#include <cstddef>
#include <vector>

#include "core/track.h"

namespace cue {

class numbered_tracks {
public:
    using iterator = std::vector<track>::iterator;
    using const_iterator = std::vector<track>::const_iterator;

    numbered_tracks() = default;
    // Of tracks of one number, the first given stays.
    explicit numbered_tracks(std::vector<track> tracks);

    const_iterator find(int number) const { return tracks_.begin() + place_of(number); }
    iterator find(int number) { return tracks_.begin() + place_of(number); }
    // Throws std::out_of_range when there is no such track.
    const track& at(int number) const;
    std::size_t count(int number) const { return place_of(number) == tracks_.size() ? 0 : 1; }

    const_iterator begin() const { return tracks_.begin(); }
    const_iterator end() const { return tracks_.end(); }
    iterator begin() { return tracks_.begin(); }
    iterator end() { return tracks_.end(); }
    std::size_t size() const { return tracks_.size(); }
    bool empty() const { return tracks_.empty(); }
    // The records the block has room for, which its memory counts.
    std::size_t capacity() const { return tracks_.capacity(); }

private:
    // The record's place, or size() when there is none.
    std::size_t place_of(int number) const;

    std::vector<track> tracks_;  // ascending numbers
};

}  // namespace cue
