// The library freed by the host. Once its general purpose face has hooked the file
// functions and subclassed the player's windows it stays, pinned, and those paths go on
// answering; freed before that it really goes, with the thread that checks held sheets
// ended, and the delegate libraries its registry loaded stay loaded: nothing is released
// while the library is being detached.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropped_files.h"
#include "fixture_audio.h"
#include "message_boxes.h"
#include "player.h"
#include "player_folder.h"

namespace {

using strings = std::vector<std::string>;

const char two_tracks[] =
    "FILE \"b.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n";

std::string file_content(HANDLE file) {
    char buffer[256];
    DWORD read = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) return "(unreadable)";
    return std::string(buffer, read);
}

struct pinned_case {
    const char* name;
    bool file_hooks;  // media_library on, with comdlg32 loaded: every hook goes in
};

void PrintTo(const pinned_case& c, std::ostream* out) { *out << c.name; }

class pinned_library : public ::testing::TestWithParam<pinned_case> {};

TEST_P(pinned_library, stays_after_the_host_frees_it_and_goes_on_answering) {
    const pinned_case& c = GetParam();
    if (c.file_hooks) LoadLibraryA("comdlg32.dll");
    host::player_folder folder;
    folder.set_setting("quorvel", "media_library", c.file_hooks ? "true" : "false");
    folder.set_setting("quorvel", "play_list_features", "true");
    const std::string sheet = folder.write_file("music\\b.cue", two_tracks);
    host::message_box_answerer answerer;
    host::player_options options;
    options.general_purpose_plugins = true;
    host::player player(folder, options);
    // Without comdlg32 only the windows are subclassed.
    EXPECT_EQ(answerer.wait_for(c.file_hooks ? 0 : 1).size(), c.file_hooks ? 0u : 1u);

    HMODULE library = player.input("in_quorvel.dll")->library;
    ASSERT_TRUE(FreeLibrary(library)) << "the host's only reference";
    EXPECT_EQ(GetModuleHandleA(folder.plugin_path().c_str()), library);

    const std::string track = sheet + ",2";
    if (c.file_hooks) {
        EXPECT_EQ(GetFileAttributesA(track.c_str()), GetFileAttributesA(sheet.c_str()));
        HANDLE file = CreateFileA(track.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(file_content(file), two_tracks);
        CloseHandle(file);
        const std::string missing = folder.root() + "music\\gone.cue,1";
        EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }

    const strings tracks = {sheet + ",1", track};
    player.add_file(sheet);
    EXPECT_EQ(player.playlist(), tracks) << "through the main window";
    player.playlist().clear();
    host::drop_files(player.playlist_window(), {sheet}, {10, 100});
    EXPECT_EQ(player.playlist(), tracks) << "through the playlist window";
}

INSTANTIATE_TEST_SUITE_P(
    unload, pinned_library,
    ::testing::Values(pinned_case{"hooks_and_windows", true}, pinned_case{"windows_alone", false}),
    [](const ::testing::TestParamInfo<pinned_case>& row) { return row.param.name; });

TEST(unload, a_library_that_hooked_nothing_goes_and_leaves_its_delegates_loaded) {
    host::player_folder folder;
    folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
    const std::string sheet = folder.write_file("music\\b.cue", two_tracks);
    folder.write_file("music\\b.wav", fixture::audio_file_of_ms(25000));
    const std::string delegate = folder.plugins() + "in_fixture.dll";
    {
        host::player player(folder);
        char title[2048] = {};
        int length = 0;
        player.quorvel().GetFileInfo((sheet + ",2").c_str(), title, &length);
        ASSERT_EQ(length, 15000) << "the registry asked the delegate";
        // Past its trust the sheet is checked on a thread of the library's, which its
        // Quit ends.
        Sleep(2100);
        player.quorvel().GetFileInfo((sheet + ",2").c_str(), title, &length);
    }
    // The player has freed both libraries; only the registry's reference remains.
    EXPECT_EQ(GetModuleHandleA(folder.plugin_path().c_str()), nullptr);
    EXPECT_NE(GetModuleHandleA(delegate.c_str()), nullptr);
}

}  // namespace
