// Sheets often outlive the format of their audio: a sheet written for Album.wav may sit
// beside Album.flac after a conversion. These checks let the sheet reader find such a file.
#pragma once

#include <string>

#include "core/track_record.h"

namespace cue {

// Whether the track's audio file exists; when it does not and resolve_dead_files is on,
// a moved file is looked for and record.file_name may change.
bool check_audio_file(data& record);

// Looks in record.directory for a file of the same stem and another extension that a
// delegate module plays; on success record.file_name holds its name, else the record is
// unchanged. Among several such files the first by name wins, letter case aside.
bool find_moved_audio_file(data& record);

// A sheet that names a single audio file which has gone, say CD1.wav, often sits beside
// its audio under its own name: Album.cue beside Album.flac. While resolve_dead_files is
// on, looks in the sheet's folder for its own stem with an extension a delegate module
// plays; on success the record names that file, else it is unchanged.
bool find_sheet_named_audio(data& record, const std::string& sheet_path);

}  // namespace cue
