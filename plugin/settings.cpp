#include "plugin/settings.h"

#include <windows.h>

#include "plugin/options.h"

namespace cue {

namespace {

const char section[] = "quorvel";

// Large enough that a value which merely begins with "true" is read whole and stays off.
constexpr DWORD flag_buffer = 256;

bool read_flag(const char* key, const char* default_text) {
    char text[flag_buffer] = {};
    GetPrivateProfileStringA(section, key, default_text, text, flag_buffer,
                             settings_path.c_str());
    return lstrcmpiA(text, "true") == 0;
}

void write_flag(const char* key, bool value) {
    WritePrivateProfileStringA(section, key, value ? "true" : "false", settings_path.c_str());
}

}  // namespace

void load_settings() {
    char title[title_format_max + 1] = {};
    GetPrivateProfileStringA(section, "title_format", default_title_format, title,
                             sizeof title, settings_path.c_str());
    title_format = title;

    media_library = read_flag("media_library", "false");
    unpack_flac_files = read_flag("unpack_flac_files", "false");
    resolve_dead_files = read_flag("resolve_dead_files", "false");
    ignore_errors = read_flag("ignore_errors", "true");
    unpack_cues_in_media_library = read_flag("unpack_cues_in_media_library", "false");
    remove_audio_from_media_library = read_flag("remove_audio_from_media_library", "false");
    if (!media_library) {
        unpack_cues_in_media_library = false;
        remove_audio_from_media_library = false;
    }
    play_list_features = read_flag("play_list_features", "false");
}

void save_settings() {
    write_flag("unpack_flac_files", unpack_flac_files);
    write_flag("ignore_errors", ignore_errors);
    write_flag("media_library", media_library);
    write_flag("play_list_features", play_list_features);
    write_flag("unpack_cues_in_media_library", unpack_cues_in_media_library);
    write_flag("remove_audio_from_media_library", remove_audio_from_media_library);
    WritePrivateProfileStringA(section, "title_format", title_format.c_str(),
                               settings_path.c_str());
    write_flag("resolve_dead_files", resolve_dead_files);
}

}  // namespace cue
