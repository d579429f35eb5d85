// One track of a sheet, whatever its kind: a CUE sheet file or the sheet a FLAC file
// carries. Texts are narrow, in the ANSI code page; positions count from the beginning of
// the track's audio file in the unit its source gives.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/shared_text.h"
#include "core/track_time.h"

namespace cue {

struct track {
    // What a playlist entry asks for comes first, close together.
    std::string title;
    std::string performer;  // the album performer when the sheet gives the track none
    track_time start;
    std::optional<track_time> end;  // none: the length is undetermined
    // The texts below are most often the same for every track of a sheet: one block each.
    shared_text album;
    shared_text album_performer;
    int number = 1;
    shared_text directory;  // of the audio file; ends with '\', or empty
    shared_text file_name;  // without directory; for a FLAC sheet the FLAC file itself
    // It lasts to the end of its audio file, whose length (end) a delegate measured in
    // whole ms: its true end is where the delegate's decoding ends.
    bool ends_with_file = false;
    // False when the track ends at the pregap of a next track whose INDEX 01 lies in
    // another audio file: the running decoder must not simply continue into it.
    bool seamless_next = true;
    // From REM GENRE, REM DATE and REM COMMENT, the track's own or else the sheet's.
    shared_text genre;
    shared_text date;
    shared_text comment;
    // Of a CUE sheet's track: where the keyword of its TRACK line lies in the sheet's bytes,
    // which tells apart two tracks of one number when the sheet is edited.
    std::size_t sheet_offset = 0;
};

inline int start_ms(const track& t) { return position_ms(t.start); }
inline int length_ms(const track& t) { return length_ms(t.start, t.end); }

}  // namespace cue
