// The eight options of section "quorvel" of the settings file, as one value, and the
// table that names each option's key and member. Loading and saving go through the table;
// the preferences dialog edits a copy of the whole value, its pages naming the member each
// of their controls shows.
#pragma once

#include <array>
#include <string>

namespace cue {

constexpr std::size_t title_format_max = 254;

// The member initialisers are the defaults for keys absent from the file.
struct options {
    std::string title_format = "%artist% - %title%";
    bool media_library = false;
    bool unpack_flac_files = false;
    bool resolve_dead_files = false;
    bool ignore_errors = true;
    bool unpack_cues_in_media_library = false;
    bool remove_audio_from_media_library = false;
    bool play_list_features = false;
};

// One option: its key and either the flag or the text member it fills.
struct option_entry {
    const char* key;
    bool options::*flag;
    std::string options::*text;
};

// In the order in which the settings file lists them.
constexpr std::array<option_entry, 8> option_table = {{
    {"unpack_flac_files", &options::unpack_flac_files, nullptr},
    {"ignore_errors", &options::ignore_errors, nullptr},
    {"media_library", &options::media_library, nullptr},
    {"play_list_features", &options::play_list_features, nullptr},
    {"unpack_cues_in_media_library", &options::unpack_cues_in_media_library, nullptr},
    {"remove_audio_from_media_library", &options::remove_audio_from_media_library, nullptr},
    {"title_format", nullptr, &options::title_format},
    {"resolve_dead_files", &options::resolve_dead_files, nullptr},
}};

// The two media library flags only act with the library support on; a load turns them off
// without it (the file keeps what it says).
inline void apply_load_rules(options& loaded) {
    if (loaded.media_library) return;
    loaded.unpack_cues_in_media_library = false;
    loaded.remove_audio_from_media_library = false;
}

}  // namespace cue
