// Shows what the player sees of the plug-in: lays out a player folder, loads every input
// plug-in in it as the player does, and prints the plug-in's record, its answers and the
// options it loaded from its settings file.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "player.h"
#include "player_folder.h"
#include "settings/options.h"
#include "settings/settings.h"

namespace {

// The player's texts are in the ANSI code page; the terminal reads UTF-8.
std::string utf8(const std::string& ansi) {
    wchar_t wide[4096] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide, 4096);
    char out[4096 * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

void print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

const char* on_off(bool flag) { return flag ? "true" : "false"; }

}  // namespace

int main() {
    host::player_folder folder;
    // A settings file as a user might leave it: FLAC sheets on, a title pattern of their own.
    folder.set_setting("quorvel", "unpack_flac_files", "true");
    folder.set_setting("quorvel", "title_format", "%track%. %artist% - %title%");

    host::player player(folder);
    const host::input_plugin* plugin = player.input("in_quorvel.dll");
    if (!plugin) {
        print("in_quorvel.dll did not load");
        return 1;
    }
    const In_Module& record = *plugin->record;

    print("Player folder: " + folder.root());
    print("Loaded Plugins\\in_quorvel.dll (code page " + std::to_string(GetACP()) + ")");
    print("  description:  " + std::string(record.description));
    print("  version:      0x" + [&] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(record.version));
        return std::string(hex);
    }());
    print("  seekable:     " + std::to_string(record.is_seekable) +
          ", uses the output plug-in: " + std::to_string(record.UsesOutputPlug));
    for (const char* p = record.FileExtensions; *p;) {
        const std::string extensions = p;
        p += extensions.size() + 1;
        const std::string label = p;
        p += label.size() + (label.empty() ? 0 : 1);
        print("  file types:   " + extensions + "  \"" + utf8(label) + "\"");
        if (label.empty()) break;
    }

    print("  IsOurFile:");
    for (const char* name :
         {"C:\\Music\\Album.cue,3", "C:\\Music\\ALBUM.CUE,12", "C:\\Music\\Album.cue",
          "C:\\Music\\Album.cue,", "C:\\Music\\Album.flac,2", "C:\\Music\\Album.cue,1,2",
          "C:\\Music\\song.mp3"}) {
        char line[512];
        std::snprintf(line, sizeof line, "    %-26s %s", name, record.IsOurFile(name) ? "yes" : "no");
        print(line);
    }

    // The plug-in keeps its options to itself; read the same file with the same code.
    cue::settings_path = folder.settings_path();
    cue::load_settings();
    print("  settings file: " + cue::settings_path);
    print("  options:");
    print("    title_format                    = " + cue::title_format);
    print(std::string("    media_library                   = ") + on_off(cue::media_library));
    print(std::string("    unpack_flac_files               = ") + on_off(cue::unpack_flac_files));
    print(std::string("    resolve_dead_files              = ") + on_off(cue::resolve_dead_files));
    print(std::string("    ignore_errors                   = ") + on_off(cue::ignore_errors));
    print(std::string("    unpack_cues_in_media_library    = ") +
          on_off(cue::unpack_cues_in_media_library));
    print(std::string("    remove_audio_from_media_library = ") +
          on_off(cue::remove_audio_from_media_library));
    print(std::string("    play_list_features              = ") + on_off(cue::play_list_features));
    std::fflush(stdout);
    return 0;
}
