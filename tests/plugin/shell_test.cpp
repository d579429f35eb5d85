// The input module record as the player sees it: loaded with LoadLibrary from a player
// folder, fetched through the export, initialised and quit.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "message_boxes.h"
#include "platform/winamp_sdk.h"
#include "player.h"
#include "player_folder.h"

namespace {

std::string extension_list(const char* list) {
    std::string bytes;
    // Pairs of texts ended by an empty one: copy up to and including the double NUL.
    for (const char* p = list; *p; p += std::strlen(p) + 1) bytes.append(p, std::strlen(p) + 1);
    return bytes + '\0';
}

// The library loaded from a player folder as the player loads it, freed at the end of the
// test whatever it asserted, and its record's export.
struct loaded_library {
    host::player_folder folder;
    HMODULE library = LoadLibraryA(folder.plugin_path().c_str());
    winampGetInModule2_fn get =
        library ? reinterpret_cast<winampGetInModule2_fn>(reinterpret_cast<void*>(
                      GetProcAddress(library, "winampGetInModule2")))
                : nullptr;
    ~loaded_library() {
        if (library) FreeLibrary(library);
    }
};

TEST(shell_record, fixed_fields_as_the_player_reads_them) {
    const loaded_library loaded;
    ASSERT_NE(loaded.library, nullptr);
    const auto get = loaded.get;
    ASSERT_NE(get, nullptr);
    In_Module* record = get();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(get(), record) << "the same record on every call";

    EXPECT_EQ(record->version, 0x100);
    EXPECT_STREQ(record->description, "Quorvel v0.57c");
    EXPECT_EQ(record->is_seekable, 1);
    EXPECT_EQ(record->UsesOutputPlug, 1);
    // An English user interface on code page 1252 (the test command's setting): the
    // label in English, with the trailing spaces of the Russian one.
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(extension_list(record->FileExtensions),
              std::string("CUE\0CUE file (*.CUE)      \0\0", 28));

    for (auto entry : {reinterpret_cast<void*>(record->Config),
                       reinterpret_cast<void*>(record->About), reinterpret_cast<void*>(record->Init),
                       reinterpret_cast<void*>(record->Quit),
                       reinterpret_cast<void*>(record->GetFileInfo),
                       reinterpret_cast<void*>(record->InfoBox),
                       reinterpret_cast<void*>(record->IsOurFile),
                       reinterpret_cast<void*>(record->Play), reinterpret_cast<void*>(record->Pause),
                       reinterpret_cast<void*>(record->UnPause),
                       reinterpret_cast<void*>(record->IsPaused),
                       reinterpret_cast<void*>(record->Stop),
                       reinterpret_cast<void*>(record->GetLength),
                       reinterpret_cast<void*>(record->GetOutputTime),
                       reinterpret_cast<void*>(record->SetOutputTime),
                       reinterpret_cast<void*>(record->SetVolume),
                       reinterpret_cast<void*>(record->SetPan),
                       reinterpret_cast<void*>(record->EQSet)}) {
        EXPECT_NE(entry, nullptr);
    }
    // The fields the player fills are left empty.
    EXPECT_EQ(record->hMainWindow, nullptr);
    EXPECT_EQ(record->hDllInstance, nullptr);
    EXPECT_EQ(record->outMod, nullptr);
    EXPECT_EQ(record->SAAddPCMData, nullptr);
    EXPECT_EQ(record->dsp_dosamples, nullptr);
    EXPECT_EQ(record->SetInfo, nullptr);
}

// A player may ask the playing entry's title on another thread while it starts or shuts
// down; the playback state's lock must not need Init, nor be gone after Quit.
TEST(shell_record, playback_entries_answer_before_init_and_after_quit) {
    const loaded_library loaded;
    ASSERT_NE(loaded.library, nullptr);
    const auto get = loaded.get;
    ASSERT_NE(get, nullptr);
    In_Module* record = get();
    record->hDllInstance = loaded.library;
    const auto idle_answers = [record](const char* when) {
        char title[GETFILEINFO_TITLE_LENGTH] = "untouched";
        int length = 12345;
        record->GetFileInfo("", title, &length);
        EXPECT_EQ(length, -1) << when;
        EXPECT_EQ(record->GetLength(), -1) << when;
        EXPECT_EQ(record->IsPaused(), 1) << when;
        EXPECT_EQ(record->GetOutputTime(), 0) << when;
        record->Stop();
    };
    idle_answers("before Init");
    record->Init();
    idle_answers("after Init");
    record->Quit();
    idle_answers("after Quit");
}

TEST(shell_record, is_our_file_claims_track_addresses) {
    host::player_folder folder;
    host::player player(folder);
    In_Module& quorvel = player.quorvel();
    EXPECT_EQ(quorvel.IsOurFile("C:\\Music\\Album.cue,3"), 1);
    EXPECT_EQ(quorvel.IsOurFile("C:\\Music\\ALBUM.CUE,12"), 1);
    EXPECT_EQ(quorvel.IsOurFile("C:\\Music\\Album.cue"), 0);
    EXPECT_EQ(quorvel.IsOurFile("C:\\Music\\song.mp3"), 0);
    EXPECT_EQ(quorvel.IsOurFile("C:\\Music\\Album.flac,2"), 0);
    EXPECT_EQ(quorvel.IsOurFile(nullptr), 0);
}

TEST(shell_init, loads_the_options_from_the_file_beside_the_library) {
    host::player_folder folder;
    folder.set_setting("quorvel", "unpack_flac_files", "true");
    host::player player(folder);
    EXPECT_EQ(player.quorvel().IsOurFile("C:\\Music\\Album.flac,2"), 1);
}

TEST(shell_init, a_library_deeper_than_max_path_initialises_with_the_defaults) {
    // Its settings path is cut to 260 characters, one more than the private-profile
    // functions take, so the options stay at their defaults and nothing fails.
    host::player_folder outer;
    std::string deep = outer.root();
    while (deep.size() < 270) deep += "deeper-folder\\";
    host::player_folder folder(deep);
    ASSERT_GT(folder.plugin_path().size(), 260u);
    folder.set_setting("quorvel", "unpack_flac_files", "true");
    host::player player(folder);
    ASSERT_NE(player.input("in_quorvel.dll"), nullptr) << "the DLL loads from a deep path";
    EXPECT_EQ(player.quorvel().IsOurFile("C:\\Music\\Album.flac,2"), 0);
    EXPECT_EQ(player.quorvel().IsOurFile("C:\\Music\\Album.cue,2"), 1);
}

TEST(shell_about, shows_a_box_owned_by_the_given_window) {
    host::player_folder folder;
    host::player player(folder);
    host::message_box_answerer answerer;
    player.quorvel().About(player.main_window());
    const auto boxes = answerer.wait_for(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Quorvel");
    EXPECT_EQ(boxes[0].owner, player.main_window());
    EXPECT_EQ(boxes[0].text,
              "Quorvel v0.57c\n\nPlays every track of a CUE sheet, or of a sheet embedded in a "
              "FLAC file, as a playlist entry of its own.");
    EXPECT_FALSE(boxes[0].has_cancel);
}

TEST(shell_quit, the_idle_entry_points_answer_safely_around_init_and_quit) {
    host::player_folder folder;
    host::player player(folder);
    In_Module& quorvel = player.quorvel();
    EXPECT_EQ(quorvel.IsPaused(), 1);
    EXPECT_EQ(quorvel.GetLength(), -1);
    EXPECT_EQ(quorvel.GetOutputTime(), 0);
    EXPECT_EQ(quorvel.Play("C:\\Music\\Album.cue,1"), -1);
    quorvel.Quit();
    quorvel.Init();  // the player's destructor quits once more
}

}  // namespace
