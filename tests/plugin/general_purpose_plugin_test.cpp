// The plug-in's face as a general purpose plug-in, loaded and initialised by the stand-in
// player as the player does it: what each combination of the settings installs (the
// kernel32 file hooks, the open-file dialog hook, the subclassing of the main and the
// playlist window), seen from what the process then does. Hooks stay for the life of a
// process, so every case runs in a process of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "dropped_files.h"
#include "message_boxes.h"
#include "platform/winamp_sdk.h"
#include "player.h"
#include "player_folder.h"

namespace {

using strings = std::vector<std::string>;

// Track 2 starts at ten seconds. No test here writes b.wav, as they look at file access and
// playlist entries and play nothing.
const char two_tracks[] =
    "FILE \"b.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n";

const char* flag(bool on) { return on ? "true" : "false"; }

// Callers prepare settings and sheets first, because the records are already started when this
// returns: the tests read init_result right after it.
std::unique_ptr<host::player> general_purpose_player(const host::player_folder& folder) {
    host::player_options options;
    options.general_purpose_plugins = true;
    return std::make_unique<host::player>(folder, options);
}

// Reads the first byte of the function's machine code. A hook that overwrites the start with a
// relative jump shows up as 0xE9, the x86 opcode for it. The library has to be loaded already, as
// GetModuleHandleA does not load it and the byte is read through whatever address is found.
unsigned char first_byte_of_open_dialog() {
    HMODULE comdlg32 = GetModuleHandleA("comdlg32.dll");
    const void* function =
        reinterpret_cast<const void*>(GetProcAddress(comdlg32, "GetOpenFileNameA"));
    return *static_cast<const unsigned char*>(function);
}

// Whether the four file functions treat a track address as its sheet file.
strings file_functions_on(const std::string& track) {
    // Widening char by char is right for ASCII paths, which is what the tests pass.
    const std::wstring wide(track.begin(), track.end());
    // Names are added in the order of the calls, so an expected list has to keep that order too.
    // The disk has no file called "b.cue,2", so without the hooks all four calls fail and the list
    // stays empty.
    strings followed;
    if (GetFileAttributesA(track.c_str()) != INVALID_FILE_ATTRIBUTES) {
        followed.push_back("GetFileAttributesA");
    }
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
        followed.push_back("GetFileAttributesW");
    }
    // OPEN_EXISTING makes sure that the probe never creates the file it asks about. CreateFile
    // reports failure with INVALID_HANDLE_VALUE and not with null, hence the comparison below.
    HANDLE narrow = CreateFileA(track.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (narrow != INVALID_HANDLE_VALUE) {
        followed.push_back("CreateFileA");
        CloseHandle(narrow);
    }
    HANDLE wide_file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    if (wide_file != INVALID_HANDLE_VALUE) {
        followed.push_back("CreateFileW");
        CloseHandle(wide_file);
    }
    return followed;
}

TEST(general_purpose_record, fixed_fields_as_the_player_reads_them) {
    host::player_folder folder;
    // Loaded directly, without a player, to see the record before anyone has filled it in.
    HMODULE library = LoadLibraryA(folder.plugin_path().c_str());
    ASSERT_NE(library, nullptr);
    auto get = reinterpret_cast<winampGetGeneralPurposePlugin_fn>(
        reinterpret_cast<void*>(GetProcAddress(library, "winampGetGeneralPurposePlugin")));
    ASSERT_NE(get, nullptr);
    winampGeneralPurposePlugin* record = get();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(get(), record) << "the same record on every call";
    EXPECT_EQ(record->version, 0x10);
    EXPECT_STREQ(record->description, "Quorvel v0.57c");
    EXPECT_NE(record->init, nullptr);
    EXPECT_NE(record->config, nullptr);
    EXPECT_NE(record->quit, nullptr);
    // These two fields are the player's to fill in, and here no player has run.
    EXPECT_EQ(record->hwndParent, nullptr);
    EXPECT_EQ(record->hDllInstance, nullptr);
    FreeLibrary(library);
}

// Null has two causes: the library does not export the function, or the function itself returns
// null. The companion without its input library must give the second or the first alike.
winampGeneralPurposePlugin* own_record_of(HMODULE library) {
    auto get = reinterpret_cast<winampGetGeneralPurposePlugin_fn>(
        reinterpret_cast<void*>(GetProcAddress(library, "winampGetGeneralPurposePlugin")));
    return get ? get() : nullptr;
}

// The files a player folder may hold, as the real player starts them (gen_*.dll only)
// and as a player that also started the input library's own record would.
struct setup_case {
    // Used as the last part of the test's name, so it keeps to letters, digits and underscores.
    const char* name;
    // False removes in_quorvel.dll from the folder, and companion does the same for
    // gen_quorvel.dll.
    bool input_dll;
    bool companion;
    bool input_record_too;
    std::vector<std::string> started;  // the libraries whose record was started, in order
    bool integrated;                   // hooks in place and windows subclassed
};

class plugin_files : public ::testing::TestWithParam<setup_case> {};

TEST_P(plugin_files, start_the_general_purpose_face_once_through_whichever_library) {
    const setup_case& c = GetParam();
    host::player_folder folder;
    // A new folder holds both libraries, so a case is set up by taking files away.
    if (!c.input_dll) folder.remove_plugin("in_quorvel.dll");
    if (!c.companion) folder.remove_plugin("gen_quorvel.dll");
    folder.set_setting("quorvel", "media_library", "true");
    folder.set_setting("quorvel", "play_list_features", "true");
    const std::string sheet = folder.write_file("music\\b.cue", two_tracks);
    // The hook on the open-file dialog works only on a comdlg32.dll that is already loaded.
    // Without this line an integrated case would show the box about the failed hook, and the check
    // for no boxes would fail.
    LoadLibraryA("comdlg32.dll");
    // Has to exist before the player, whose construction starts the plug-ins and may already bring
    // up a box.
    host::message_box_answerer answerer;
    host::player_options options;
    options.general_purpose_plugins = true;
    options.input_general_purpose_records = c.input_record_too;
    host::player player(folder, options);

    strings started;
    for (const auto& plugin : player.general_purpose_plugins()) {
        started.push_back(plugin.file_name);
        EXPECT_EQ(plugin.record->hwndParent, player.main_window()) << plugin.file_name;
        // The one record holds what the player filled in last.
        EXPECT_EQ(plugin.record->hDllInstance, player.general_purpose_plugins().back().library);
        EXPECT_EQ(plugin.init_result, 0) << plugin.file_name;
        // One record, in the one loaded in_quorvel.dll: settings and sheets are shared.
        EXPECT_EQ(plugin.record, own_record_of(player.input("in_quorvel.dll")->library))
            << plugin.file_name;
    }
    // Order matters here: with both started, in_quorvel.dll comes first and gen_quorvel.dll last,
    // which is why hDllInstance above is expected to be the last library's.
    EXPECT_EQ(started, c.started);

    const strings all_four = {"GetFileAttributesA", "GetFileAttributesW", "CreateFileA",
                              "CreateFileW"};
    EXPECT_EQ(file_functions_on(sheet + ",2"), c.integrated ? all_four : strings{});
    // With the main window subclassed the added sheet turns into its two tracks; otherwise the
    // sheet itself is the one entry.
    player.add_file(sheet);
    EXPECT_EQ(player.playlist(),
              c.integrated ? (strings{sheet + ",1", sheet + ",2"}) : strings{sheet});
    // Knowing track addresses is the input plug-in's part and does not depend on the integration,
    // so it holds for in_quorvel.dll alone as well.
    if (c.input_dll) {
        EXPECT_TRUE(player.quorvel().IsOurFile((sheet + ",2").c_str()));
    }

    if (c.input_dll) {
        // gtest evaluates the streamed text only when the check fails, so boxes()[0] is never read
        // from an empty list.
        EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
        return;
    }
    // The companion alone says so, once however often it is asked, and loads nothing.
    HMODULE companion = GetModuleHandleA("gen_quorvel.dll");
    ASSERT_NE(companion, nullptr);
    // This asks once more after the player has already asked. The count of boxes below shows that
    // the second call stays silent.
    EXPECT_EQ(own_record_of(companion), nullptr);
    const auto boxes = answerer.wait_for(1);
    // One box has come; the pause gives a second one time to appear before they are counted again.
    Sleep(200);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Quorvel");
    EXPECT_NE(boxes[0].text.find("in_quorvel.dll"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(GetModuleHandleA("in_quorvel.dll"), nullptr);
}

// The input library alone starts nothing, because its own record is started only where
// input_record_too is set. In the third case two libraries are started but they share one record,
// and the result must be the same as with the companion only.
INSTANTIATE_TEST_SUITE_P(
    setups, plugin_files,
    ::testing::Values(setup_case{"input_dll_alone", true, false, false, {}, false},
                      setup_case{"both_dlls", true, true, false, {"gen_quorvel.dll"}, true},
                      setup_case{"both_dlls_and_the_input_dlls_own_record",
                                 true,
                                 true,
                                 true,
                                 {"in_quorvel.dll", "gen_quorvel.dll"},
                                 true},
                      setup_case{"companion_alone", false, true, false, {}, false}),
    [](const ::testing::TestParamInfo<setup_case>& param) { return param.param.name; });

TEST(companion, stays_a_few_kilobytes) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExA((host::build_folder() + "gen_quorvel.dll").c_str(),
                                     GetFileExInfoStandard, &data));
    // The limit is exclusive: 16384 bytes is already too much.
    EXPECT_LT(data.nFileSizeLow, 16u * 1024u);
}

// Three settings, then the four effects expected of them. In the table below the file hooks follow
// media_library, and the dialog hook and the playlist window follow play_list_features. The main
// window is subclassed for play_list_features, or for media_library together with
// unpack_cues_in_media_library: "media_library_unpacking" has it while "media_library" does not.
struct settings_case {
    const char* name;
    bool media_library;
    bool play_list_features;
    bool unpack_cues_in_media_library;
    bool file_hooks;
    bool open_dialog_hook;
    bool main_window;
    bool playlist_window;
};

class general_purpose_init : public ::testing::TestWithParam<settings_case> {};

TEST_P(general_purpose_init, installs_what_the_settings_ask_for) {
    const settings_case& c = GetParam();
    // Loaded before the player starts, since the hook does not load it.
    LoadLibraryA("comdlg32.dll");
    const unsigned char dialog_start = first_byte_of_open_dialog();
    // If the function began with a jump already, the later check could not tell a hook from the
    // original code.
    ASSERT_NE(dialog_start, 0xE9);

    host::player_folder folder;
    folder.set_setting("quorvel", "media_library", flag(c.media_library));
    folder.set_setting("quorvel", "play_list_features", flag(c.play_list_features));
    folder.set_setting("quorvel", "unpack_cues_in_media_library",
                       flag(c.unpack_cues_in_media_library));
    const std::string sheet = folder.write_file("music\\b.cue", two_tracks);
    host::message_box_answerer answerer;
    auto player = general_purpose_player(folder);
    ASSERT_EQ(player->general_purpose_plugins().size(), 1u);
    EXPECT_EQ(player->general_purpose_plugins()[0].init_result, 0);

    const strings all_four = {"GetFileAttributesA", "GetFileAttributesW", "CreateFileA",
                              "CreateFileW"};
    EXPECT_EQ(file_functions_on(sheet + ",2"), c.file_hooks ? all_four : strings{});
    EXPECT_EQ(first_byte_of_open_dialog() == 0xE9, c.open_dialog_hook);

    const strings tracks = {sheet + ",1", sheet + ",2"};
    // Adding goes by way of the main window and dropping by way of the playlist window, so the two
    // checks tell the two subclassings apart. The playlist is cleared in between, or the second
    // check would also see the added entries.
    player->add_file(sheet);
    EXPECT_EQ(player->playlist(), c.main_window ? tracks : strings{sheet}) << "added";
    player->playlist().clear();
    host::drop_files(player->playlist_window(), {sheet}, {10, 100});
    EXPECT_EQ(player->playlist(), c.playlist_window ? tracks : strings{sheet}) << "dropped";
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    settings, general_purpose_init,
    ::testing::Values(
        settings_case{"nothing", false, false, false, false, false, false, false},
        settings_case{"play_list_features", false, true, false, false, true, true, true},
        // Without media_library the media library options load as off.
        settings_case{"unpacking_without_media_library", false, false, true, false, false,
                      false, false},
        settings_case{"media_library", true, false, false, true, false, false, false},
        settings_case{"media_library_unpacking", true, false, true, true, false, true, false},
        settings_case{"everything", true, true, true, true, true, true, true}),
    [](const ::testing::TestParamInfo<settings_case>& param) { return param.param.name; });

TEST(general_purpose_init, without_comdlg32_says_so_and_subclasses_all_the_same) {
    // The failure under test needs a process without the library, so a process that has it is
    // turned away at once.
    ASSERT_EQ(GetModuleHandleA("comdlg32.dll"), nullptr);
    host::player_folder folder;
    folder.set_setting("quorvel", "play_list_features", "true");
    const std::string sheet = folder.write_file("music\\b.cue", two_tracks);
    host::message_box_answerer answerer;
    auto player = general_purpose_player(folder);
    const auto boxes = answerer.wait_for(1);
    // Only the dialog hook fails, so there is one box and no second complaint.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to hook GetOpenFileNameA");
    EXPECT_EQ(boxes[0].caption, "Quorvel");
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_FALSE(boxes[0].has_cancel);
    EXPECT_EQ(GetModuleHandleA("comdlg32.dll"), nullptr) << "the hook does not load it";
    // A failed hook is reported to the user but not to the player: init still succeeds.
    EXPECT_EQ(player->general_purpose_plugins()[0].init_result, 0);

    player->add_file(sheet);
    // The playlist is not cleared this time, so the dropped pair follows the added one and four
    // entries prove that both windows are subclassed.
    host::drop_files(player->playlist_window(), {sheet}, {10, 100});
    EXPECT_EQ(player->playlist(),
              (strings{sheet + ",1", sheet + ",2", sheet + ",1", sheet + ",2"}));
}

TEST(general_purpose_config, opens_the_preferences_over_the_main_window) {
    host::player_folder folder;
    auto player = general_purpose_player(folder);
    winampGeneralPurposePlugin* record = player->general_purpose_plugins()[0].record;
    HWND owner = nullptr;
    // config opens a modal dialog and returns only when it is closed, so drive_modal runs it and
    // hands over the dialog meanwhile. The dialog is recognised by its tab control with id 101.
    const bool shown = host::drive_modal(
        [record] { record->config(); }, {101, "SysTabControl32"},
        [&owner](HWND dialog) { owner = GetWindow(dialog, GW_OWNER); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(owner, player->main_window());
}

}  // namespace
