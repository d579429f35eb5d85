/*
 * Holds the option values and their defaults; default_title_format is a constant, so it is ready
 * when title_format copies it.
 */
#include "plugin/options.h"

namespace cue {

const char* const default_title_format = "%artist% - %title%";

std::string title_format = default_title_format;
bool media_library = false;
bool unpack_flac_files = false;
bool resolve_dead_files = false;
bool ignore_errors = true;
bool unpack_cues_in_media_library = false;
bool remove_audio_from_media_library = false;
bool play_list_features = false;

}  // namespace cue
