// Shows one of the plug-in's dialogs, or one page of its preferences, for a screenshot, in
// a setup a user would have: plug-ins named as a player's are, and a sheet, its audio file
// and a FLAC file at C:\Music\Artist - Album.*, so that every run shows the same texts.
// Once the dialog is drawn, with the focus on its OK button (no blinking caret), it writes
// the dialog's screen rectangle (WxH+X+Y) into READY_FILE, and it closes the dialog when
// that file is removed. The language is the one the process's user interface gives.
// Usage: quorvel_screens VIEW READY_FILE, VIEW one of general, file_types, flac, info_cue,
// info_flac.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "dialog_driver.h"
#include "fixture_audio.h"
#include "player.h"
#include "player_folder.h"

namespace {

const char music_folder[] = "C:\\Music\\";

const char example_sheet[] =
    "REM GENRE Rock\r\nREM DATE 1999\r\nPERFORMER \"Artist\"\r\nTITLE \"Album\"\r\n"
    "FILE \"Artist - Album.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"Opening\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Middle\"\r\n    PERFORMER \"A Guest\"\r\n"
    "    INDEX 00 03:58:40\r\n    INDEX 01 04:01:15\r\n"
    "  TRACK 03 AUDIO\r\n    TITLE \"Closing\"\r\n    INDEX 01 07:42:00\r\n";

// The fixtures as the plug-ins a user has: installed name, built fixture, description.
const struct {
    const char* installed;
    const char* built;
    const char* description;
} plugins[] = {
    {"in_mp3.dll", "fixture_mp3_a.dll", "MPEG Audio Decoder v4.1"},
    {"in_mpg123.dll", "fixture_mp3_b.dll", "mpg123 Decoder v1.32"},
    {"in_vorbis.dll", "fixture_ogg.dll", "Ogg Vorbis Decoder v2.6"},
    {"in_wv.dll", "fixture_wide.dll", "WavPack Decoder v2.8"},
    {"in_wave.dll", "fixture_decoder.dll", "Waveform Decoder v3.6"},
};

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void show_until_released(HWND dialog, int ok_button, const std::string& ready_file) {
    SetWindowPos(dialog, HWND_TOP, 16, 16, 0, 0, SWP_NOSIZE);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, ok_button)),
                 TRUE);
    Sleep(700);
    RECT frame = {};
    GetWindowRect(dialog, &frame);
    {
        std::ofstream ready(ready_file);
        ready << frame.right - frame.left << 'x' << frame.bottom - frame.top << '+' << frame.left
              << '+' << frame.top << '\n';
    }
    while (GetFileAttributesA(ready_file.c_str()) != INVALID_FILE_ATTRIBUTES) Sleep(50);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvel_screens VIEW READY_FILE\n");
        return 2;
    }
    const std::string view = argv[1];
    const std::string ready_file = argv[2];

    host::player_folder folder;
    for (const auto& plugin : plugins) folder.add_plugin(plugin.built, plugin.installed);
    folder.set_setting("quorvel", "media_library", "true");
    folder.set_setting("quorvel", "unpack_cues_in_media_library", "true");
    folder.set_setting("quorvel", "unpack_flac_files", "true");
    folder.set_setting("quorvel", "play_list_features", "true");
    folder.set_setting("plugins", "MP3", "IN_MPG123.DLL");
    CreateDirectoryA(music_folder, nullptr);
    const std::string base = std::string(music_folder) + "Artist - Album";
    write_file(base + ".wav", fixture::audio_file_of_ms(615000));
    write_file(base + ".cue", example_sheet);
    std::ifstream made(host::build_folder() + "flac-fixtures\\frames.flac", std::ios::binary);
    write_file(base + ".flac", std::string{std::istreambuf_iterator<char>(made),
                                           std::istreambuf_iterator<char>()});
    host::player player(folder);
    for (const auto& plugin : plugins) {
        if (const host::input_plugin* input = player.input(plugin.installed)) {
            input->record->description = const_cast<char*>(plugin.description);
        }
    }

    bool shown = false;
    if (view == "general" || view == "file_types" || view == "flac") {
        const int tab = view == "general" ? 0 : view == "file_types" ? 1 : 2;
        shown = host::drive_modal([&player] { player.quorvel().Config(player.main_window()); },
                                  {101, "SysTabControl32"}, [&](HWND dialog) {
                                      if (tab != 0) host::select_tab(dialog, 101, tab);
                                      if (tab == 1) host::select_list_entry(host::page_of(dialog), 101, 1);
                                      show_until_released(dialog, 103, ready_file);
                                  });
    } else if (view == "info_cue" || view == "info_flac") {
        const std::string entry = base + (view == "info_cue" ? ".cue" : ".flac") + ",2";
        shown = host::drive_modal(
            [&] { player.quorvel().InfoBox(entry.c_str(), player.main_window()); },
            {105, "ListBox"},
            [&ready_file](HWND dialog) { show_until_released(dialog, IDOK, ready_file); });
    }
    for (const char* extension : {".wav", ".cue", ".flac"}) DeleteFileA((base + extension).c_str());
    RemoveDirectoryA(music_folder);
    if (!shown) std::fprintf(stderr, "quorvel_screens: no dialog for %s\n", view.c_str());
    return shown ? 0 : 1;
}
