// Shows one of the plug-in's dialogs, or one page of its preferences, in a player-like
// folder with fixture plug-ins and an example sheet, for a screenshot: once the dialog is
// drawn it writes the dialog's screen rectangle (WxH+X+Y) into READY_FILE, and it closes
// the dialog when that file is removed.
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

const char example_sheet[] =
    "PERFORMER \"The Fixtures\"\r\nTITLE \"Frames In Order\"\r\nFILE \"album.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"Opening\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Middle\"\r\n    PERFORMER \"A Guest\"\r\n"
    "    INDEX 00 03:58:40\r\n    INDEX 01 04:01:15\r\n"
    "  TRACK 03 AUDIO\r\n    TITLE \"Closing\"\r\n    INDEX 01 07:42:00\r\n";

void show_until_released(HWND dialog, const std::string& ready_file) {
    SetWindowPos(dialog, HWND_TOP, 16, 16, 0, 0, SWP_NOSIZE);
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
    for (const char* name : {"mp3_a", "mp3_b", "ogg", "wide"}) {
        folder.add_plugin(std::string("fixture_") + name + ".dll", std::string("in_") + name + ".dll");
    }
    folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
    folder.set_setting("quorvel", "media_library", "true");
    folder.set_setting("quorvel", "unpack_cues_in_media_library", "true");
    folder.set_setting("quorvel", "unpack_flac_files", "true");
    folder.set_setting("plugins", "MP3", "IN_MP3_B.DLL");
    folder.write_file("Music\\album.wav", fixture::audio_file_of_ms(615000));
    const std::string sheet = folder.write_file("Music\\album.cue", example_sheet);
    std::ifstream made(host::build_folder() + "flac-fixtures\\frames.flac", std::ios::binary);
    const std::string flac = folder.write_file(
        "Music\\frames.flac",
        std::string{std::istreambuf_iterator<char>(made), std::istreambuf_iterator<char>()});
    host::player player(folder);

    const auto release = [&ready_file](HWND dialog) { show_until_released(dialog, ready_file); };
    bool shown = false;
    if (view == "general" || view == "file_types" || view == "flac") {
        const int tab = view == "general" ? 0 : view == "file_types" ? 1 : 2;
        shown = host::drive_modal([&player] { player.quorvel().Config(player.main_window()); },
                                  {101, "SysTabControl32"}, [&](HWND dialog) {
                                      if (tab != 0) host::select_tab(dialog, 101, tab);
                                      if (tab == 1) host::select_list_entry(host::page_of(dialog), 101, 1);
                                      release(dialog);
                                  });
    } else if (view == "info_cue" || view == "info_flac") {
        const std::string entry = (view == "info_cue" ? sheet : flac) + ",2";
        shown = host::drive_modal(
            [&] { player.quorvel().InfoBox(entry.c_str(), player.main_window()); },
            {105, "ListBox"}, release);
    }
    if (!shown) std::fprintf(stderr, "quorvel_screens: no dialog for %s\n", view.c_str());
    return shown ? 0 : 1;
}
