// The tracks of one sheet by number, each number once, kept in one block sorted by number:
// a look-up reads one block rather than walking a tree, and letting a sheet go frees one
// block for all its records. A collection's cache lets thousands of sheets go.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/track.h"

namespace cue {

class numbered_tracks {
public:
    using value_type = std::pair<int, track>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    numbered_tracks() = default;
    // Each record under its own number; of a number given more than once, the first.
    explicit numbered_tracks(std::vector<track> tracks);

    // Adds the record unless the number is there already, as a map would.
    std::pair<iterator, bool> emplace(int number, track record);

    iterator find(int number);
    const_iterator find(int number) const;
    std::size_t count(int number) const { return find(number) == end() ? 0 : 1; }
    // Throws std::out_of_range when there is no such track.
    const track& at(int number) const;

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    auto rbegin() const { return items_.rbegin(); }
    auto rend() const { return items_.rend(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // The records' block, in records.
    std::size_t capacity() const { return items_.capacity(); }

private:
    std::vector<value_type> items_;
};

}  // namespace cue
