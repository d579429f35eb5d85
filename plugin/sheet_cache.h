// The tracks of the sheets a collection needs, CUE sheets and FLAC files alike, keyed by
// the sheet path exactly as given and by track number. A sheet is resolved only when it is
// not held, with no lock held; the sheets held take at most sheet_cache_bytes, the least
// recently used leaving first. A held sheet whose file was last found unchanged less than
// sheet_trusted_ms ago is answered as it is. Past that, its files are looked at (size and
// last-write time of the sheet and of the audio files whose lengths it measured), and it is
// dropped when one of them changed or went, or when an audio file it names was missing, so
// that it is read again. Until sheet_grace_ms that look is made by a thread of ours while
// the sheet is answered as held (and trusted again while the look is due), so that it
// shows the change at a later look-up; after it the look-up makes the look first. When too
// many looks are due, none is added: the grace then runs out. A sheet that was read and
// has no track is held too (a file that cannot be opened, or whose read came short, is
// not). Safe to call from several threads at once, and from inside a resolution on the
// same thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/held_sheets.h"

namespace cue {

// Some ten thousand tracks of ordinary sheets fit in a few megabytes.
constexpr std::size_t sheet_cache_bytes = 16 * 1024 * 1024;
constexpr std::uint64_t sheet_trusted_ms = 2000;
// Past its trust, a sheet found unchanged less than this long ago is answered as held
// while a thread of ours checks it; an older one is checked first.
constexpr std::uint64_t sheet_grace_ms = 4000;

// The held record of track `number`, null when the sheet has no such track. Nothing is
// copied: the handle shares the sheet's snapshot, which stays as it is for as long as the
// handle lives, however the cache changes meanwhile; no lock is held while it is used.
held_track find_track(std::string_view sheet_path, int number);

// Every track of a sheet that has a track 1, ordered by number; null otherwise.
held_tracks sheet_tracks(const std::string& sheet_path);

// The numbers of the sheet's TRACK lines, read from the file itself (not the cache).
std::vector<int> list_sheet_tracks(const std::string& sheet_path);

// Drops the sheet's tracks, so that the next look-up reads the sheet file again.
void forget_sheet(const std::string& sheet_path);

// Ends the checks' thread, waiting a moment for a check under way: the player is about to
// free the library. A later look-up starts it again.
void stop_sheet_checks();

// Drops every sheet: the options that shape a reading have changed.
void forget_all_sheets();

}  // namespace cue
