// Sheets often outlive the format of their audio: a sheet written for Album.wav may sit
// beside Album.flac after a conversion. These look-ups let the resolver find such a file.
#pragma once

#include <optional>
#include <string>

#include "core/cue_reader.h"
#include "core/held_sheets.h"

namespace cue {

// The stamp of the audio file, none when it is missing: one look tells both. Any existing
// path counts, a folder included.
std::optional<file_stamp> audio_stamp(const audio_location& audio);

// A file in the same folder of the same stem and another extension that a delegate module
// plays. Among several such files the first by name wins, letter case aside.
std::optional<audio_location> find_moved_audio_file(const audio_location& audio);

// A sheet that names a single audio file which has gone, say CD1.wav, often sits beside
// its audio under its own name: Album.cue beside Album.flac. A file in the sheet's folder
// of the sheet's own stem with an extension a delegate module plays.
std::optional<audio_location> find_sheet_named_audio(const std::string& sheet_path);

}  // namespace cue
