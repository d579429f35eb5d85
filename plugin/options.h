// The eight options of section "quorvel", as process-wide values named after their keys.
// Loaded at initialisation, changed only when the preferences dialog is confirmed, and
// read directly by whoever acts on them. Pure data, so the parsing code can read them
// without the Windows headers.
#pragma once

#include <string>

namespace cue {

constexpr std::size_t title_format_max = 254;
extern const char* const default_title_format;

extern std::string title_format;
extern bool media_library;
extern bool unpack_flac_files;
extern bool resolve_dead_files;
extern bool ignore_errors;
extern bool unpack_cues_in_media_library;
extern bool remove_audio_from_media_library;
extern bool play_list_features;

}  // namespace cue
