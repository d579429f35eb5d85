// A held reading's tracks found by number without a walk of its map. A playlist drawn in
// any order asks for one track of another sheet at every entry, and each node a walk
// passes is a miss in the processor's caches; the index is one small block. A sheet whose
// numbers run without a gap, as nearly all do, is answered at the first place looked at.
#pragma once

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "core/track.h"

namespace cue {

class track_index {
public:
    using entry = std::pair<int, const track*>;

    track_index() = default;
    // Points into `tracks`, which must outlive the index unchanged.
    explicit track_index(const std::map<int, track>& tracks);

    // Null when there is no such track.
    const track* find(int number) const;

    // The heap bytes an index of `tracks` records takes, before its block's rounding.
    static std::size_t bytes_for(std::size_t tracks) { return tracks * sizeof(entry); }

private:
    std::vector<entry> entries_;  // by number
};

}  // namespace cue
