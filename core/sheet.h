// The sheet embedded in one FLAC file: created empty by whoever needs it, filled from the
// file's metadata blocks, read through the accessors below, and dropped afterwards.
// Texts are UTF-16, as the file's tags carry them; positions are milliseconds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cue {

class sheet {
public:
    struct index {
        int position;  // from the start of the audio
    };

    struct data {
        std::u16string performer;
        std::u16string title;
        int length = -1;
        std::uint16_t number = 0;
        std::vector<index> indexes;
    };

    bool album_set = false;
    std::u16string album;
    bool artist_set = false;
    std::u16string artist;  // the album artist
    std::map<int, data> tracks;
};

// The entry for track n, created empty when the sheet lacks it.
sheet::data& track_entry(sheet& s, int n);
// Position of the first index point; -1 without one.
int track_start(const sheet::data& entry);
// -1 without an index point.
int track_length(const sheet::data& entry);
// The track's performer, or the album artist when the track names none.
const std::u16string& track_performer(const sheet& s, const sheet::data& entry);
const std::u16string& track_title(const sheet::data& entry);
const std::u16string& sheet_album(const sheet& s);

}  // namespace cue
