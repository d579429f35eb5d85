// One track of a CUE sheet file, as the sheet cache keeps it. Texts are the sheet's bytes
// in the ANSI code page; positions and lengths are milliseconds, negative = undetermined.
#pragma once

#include <string>

namespace cue {

struct data {
    std::string title;
    int length = -1;
    int start = 0;  // from the beginning of the audio file
    std::string performer;  // the album performer when the sheet gives the track none
    std::string file_name;  // without directory
    std::string directory;  // ends with '\', or empty
    std::string album;
    int number = 1;
    std::string album_performer;
    // False when the track ends at the pregap of a next track whose INDEX 01 lies in
    // another audio file: the running decoder must not simply continue into it.
    bool seamless_next = true;
    // From REM GENRE, REM DATE and REM COMMENT, the track's own or else the sheet's.
    std::string genre;
    std::string date;
    std::string comment;
};

}  // namespace cue
