// Putting track addresses into the player's playlist.
#pragma once

#include <string>
#include <vector>

namespace cue {

// position: -1 appends; any other index inserts there and is advanced past the entry.
// The record holds 259 characters of the name.
void insert_playlist_entry(const std::string& name, int& position);
// Through the main window, which takes a name of any length.
void append_playlist_entry(const std::string& name);
// False, with nothing added, when a track address is too long for the record that inserts
// it at a position: an address is never cut, so the sheet stays one entry. Appended
// addresses always fit.
bool add_playlist_tracks(const std::string& sheet_path, const std::vector<int>& numbers,
                         int& position);
// The sheet's TRACK numbers, as track addresses; false as add_playlist_tracks.
bool expand_sheet(const std::string& sheet_path, int& position);

// True on the thread that is sending one of the entries above to the player's windows:
// the subclassed procedures pass such a message on untouched, never expanding it again.
bool sending_playlist_entry();

}  // namespace cue
