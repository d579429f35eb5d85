// Putting track addresses into the player's playlist.
#pragma once

#include <string>
#include <vector>

namespace cue {

// position: -1 appends; any other index inserts there and is advanced past the entry.
void insert_playlist_entry(const std::string& name, int& position);
void add_playlist_tracks(const std::string& sheet_path, const std::vector<int>& numbers,
                         int& position);
// The sheet's TRACK numbers, as track addresses.
void expand_sheet(const std::string& sheet_path, int& position);

}  // namespace cue
