/*
 * Small accessors over a sheet, which answer with a fallback where a track lacks index points or a
 * performer.
 */
#include "core/sheet.h"

namespace cue {

sheet::data& track_entry(sheet& s, int n) { return s.tracks[n]; }

int track_start(const sheet::data& entry) {
    return entry.indexes.empty() ? -1 : entry.indexes.front().position;
}

int track_length(const sheet::data& entry) { return entry.indexes.empty() ? -1 : entry.length; }

// The reference points into s or entry, so the one it came from must outlive its use.
const std::u16string& track_performer(const sheet& s, const sheet::data& entry) {
    return entry.performer.empty() ? s.artist : entry.performer;
}

const std::u16string& track_title(const sheet::data& entry) { return entry.title; }

const std::u16string& sheet_album(const sheet& s) { return s.album; }

}  // namespace cue
