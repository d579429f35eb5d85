// Sheets added to the playlist by name, through the player's own windows as the plug-in
// subclasses them at its general purpose initialisation: by other programs, by inserting
// at an index, and dropped from the desktop with a real drop handle. The stand-in player
// shows exactly what reached it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "dropped_files.h"
#include "player.h"
#include "player_folder.h"

namespace {

using host::playlist_addition;
using strings = std::vector<std::string>;

// A track is addressed as the sheet's path, a comma and the track's number, so this text stands
// for three entries ending in ",1", ",2" and ",3". The other sheet has two tracks, which keeps the
// two apart in the expected lists.
const char three_tracks[] =
    "FILE \"a.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n"
    "  TRACK 03 AUDIO\n    INDEX 01 00:20:00\n";
const char two_tracks[] =
    "FILE \"b.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n";

constexpr int row_height = 13;  // the stand-in playlist's rows
// The y lies near the middle of the row, so a border between rows cannot decide the result: row 4
// gives 4 * 13 + 6 = 58, inside its span of 52 to 64.
POINT on_row(int row) { return {10, row * row_height + 6}; }
// At 13 pixels a row, y = 200 falls in row 15, past the end of the playlists it is used with,
// which hold two entries at most.
const POINT below_the_rows = {10, 200};

std::unique_ptr<host::player> general_purpose_player(const host::player_folder& folder) {
    // The playlist features hook the open-file dialog, whose library must be loaded.
    LoadLibraryA("comdlg32.dll");
    host::player_options options;
    options.general_purpose_plugins = true;
    return std::make_unique<host::player>(folder, options);
}

class playlist_windows : public ::testing::Test {
protected:
    void SetUp() override {
        // The setting has to be in the folder's file before the player is made further down,
        // because the plug-in hooks the windows while the player starts.
        folder.set_setting("quorvel", "play_list_features", "true");
        a = folder.write_file("music\\a.cue", three_tracks);
        b = folder.write_file("music\\b.cue", two_tracks);
        // Nothing is written to disk for these two names. That is enough, as a plain file is
        // expected to be passed on by name.
        mp3 = folder.root() + "music\\a.mp3";
        other = folder.root() + "music\\c.mp3";
        player = general_purpose_player(folder);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
        // player without the plug-in.
        ASSERT_EQ(player->general_purpose_plugins().size(), 1u);
    }

    // The record and the name it points to live in this call. SendMessage returns after the window
    // has handled the message, so both outlast their use; a posted message would find them gone.
    void play_file_record(const std::string& name) {
        enqueueFileWithMetaStruct file = {name.c_str(), nullptr, 0};
        SendMessageA(player->main_window(), WM_WA_IPC, reinterpret_cast<WPARAM>(&file),
                     IPC_PLAYFILE);
    }

    // The numbered names show where something was inserted: entries(3) gives entry0, entry1 and
    // entry2.
    strings entries(int count) {
        strings result;
        for (int i = 0; i < count; ++i) result.push_back("entry" + std::to_string(i));
        return result;
    }

    // Members are destroyed in reverse order, so the player, declared last, is gone before the
    // folder it runs from.
    host::player_folder folder;
    std::string a, b, mp3, other;
    std::unique_ptr<host::player> player;
};

TEST_F(playlist_windows, a_sheet_added_by_another_program_arrives_as_its_tracks) {
    enum via_type { copy_data, record };
    // Windows ignores case in file names, so this opens the same a.cue. The tracks are expected to
    // keep the spelling the sender used.
    const std::string upper = folder.root() + "music\\A.CUE";
    const struct {
        via_type via;
        std::string name;
        strings expected;
    } cases[] = {
        {copy_data, a, {a + ",1", a + ",2", a + ",3"}},
        {copy_data, upper, {upper + ",1", upper + ",2", upper + ",3"}},
        {copy_data, mp3, {mp3}},
        {record, a, {a + ",1", a + ",2", a + ",3"}},
        {record, mp3, {mp3}},
    };
    for (const auto& c : cases) {
        // One player serves all the cases, so the list and the record of additions are both reset
        // before each. The entry put in first shows that new ones go after it.
        player->playlist() = {"entry0"};
        player->clear_additions();
        if (c.via == copy_data) {
            player->add_file(c.name);
        } else {
            play_file_record(c.name);
        }
        strings expected = {"entry0"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        // On failure the route is printed as a number: 0 for copy_data, 1 for record.
        EXPECT_EQ(player->playlist(), expected) << c.via << " " << c.name;
        for (const auto& addition : player->additions()) {
            EXPECT_EQ(addition.via, playlist_addition::play_file) << addition.name;
            // An appended entry has no position of its own, which the record shows as -1.
            EXPECT_EQ(addition.index, -1) << addition.name;
        }
    }
}

TEST_F(playlist_windows, dropped_files_and_sheet_tracks_arrive_at_the_drop_point_in_order) {
    player->playlist() = entries(6);
    // The sheet stands between two plain files on purpose: its two tracks must push the last file
    // along. Dropped on row 4, the four names take places 4 to 7 and the old entry4 moves to 8.
    host::drop_files(player->playlist_window(), {mp3, b, other}, on_row(4));
    EXPECT_EQ(player->playlist(), (strings{"entry0", "entry1", "entry2", "entry3", mp3, b + ",1",
                                           b + ",2", other, "entry4", "entry5"}));
    const strings names = {mp3, b + ",1", b + ",2", other};
    // The loop below indexes additions() by the position in names, so a differing count has to
    // stop the test here.
    ASSERT_EQ(player->additions().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const playlist_addition& addition = player->additions()[i];
        EXPECT_EQ(addition.via, playlist_addition::insert_file_name) << addition.name;
        // For i = 3 this is 7: the first file took 4 and the sheet's tracks 5 and 6.
        EXPECT_EQ(addition.index, static_cast<int>(4 + i)) << addition.name;
        EXPECT_EQ(addition.name, names[i]);
    }
}

TEST_F(playlist_windows, a_drop_on_no_entry_appends_files_and_tracks_in_order) {
    player->playlist() = entries(2);
    host::drop_files(player->playlist_window(), {mp3, b, other}, below_the_rows);
    EXPECT_EQ(player->playlist(),
              (strings{"entry0", "entry1", mp3, b + ",1", b + ",2", other}));
    // With no entry under the point there is no index to insert at, so the names are expected to
    // come by the appending route, not by insert_file_name.
    for (const auto& addition : player->additions()) {
        EXPECT_EQ(addition.via, playlist_addition::play_file) << addition.name;
    }
}

TEST_F(playlist_windows, a_drop_on_the_frame_reaches_the_player_untouched) {
    player->playlist() = entries(3);
    // The last argument, false, makes this a drop on the frame. The sheet then stays one entry,
    // though the same drop inside the list would have unpacked it.
    host::drop_files(player->playlist_window(), {mp3, b}, on_row(1), false);
    EXPECT_EQ(player->playlist(), (strings{"entry0", mp3, b, "entry1", "entry2"}));
    ASSERT_EQ(player->additions().size(), 2u);
    // Addition 1 is the sheet. Its route is the player's own drop handling, which shows that the
    // plug-in did not insert it.
    EXPECT_EQ(player->additions()[1].via, playlist_addition::drop);
}

TEST_F(playlist_windows, a_dropped_name_is_read_up_to_8095_characters) {
    // Cut there, the name no longer ends in ".cue": it is inserted as it is, and the
    // playlist record keeps its first 259 characters.
    const std::string name = folder.root() + std::string(9000, 'x') + ".cue";
    player->playlist() = entries(1);
    // The folder's path is far shorter than 8095 characters, so the cut falls among the 9000 x's
    // wherever the folder is.
    host::drop_files(player->playlist_window(), {name}, on_row(0));
    EXPECT_EQ(player->playlist(), (strings{name.substr(0, 259), "entry0"}));
}

TEST_F(playlist_windows, a_sheet_inserted_at_an_index_arrives_as_its_tracks_there) {
    player->playlist() = entries(4);
    // The sheet goes in first, at 2, giving entry0, entry1, its two tracks, entry2, entry3. The
    // plain file then goes in at 1 and moves all but entry0 down by one.
    for (const std::string& name : {b, mp3}) {
        fileinfo entry = {};
        std::strcpy(entry.file, name.c_str());
        entry.index = name == b ? 2 : 1;
        COPYDATASTRUCT copy = {IPC_PE_INSERTFILENAME, sizeof entry, &entry};
        SendMessageA(player->playlist_window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
        // The second track goes in at 3, yet the caller's record must still say 2, so the index
        // may not be counted up in the sender's memory.
        EXPECT_EQ(entry.index, name == b ? 2 : 1) << "the sender's record is left as it was";
    }
    EXPECT_EQ(player->playlist(),
              (strings{"entry0", mp3, "entry1", b + ",1", b + ",2", "entry2", "entry3"}));
    ASSERT_EQ(player->additions().size(), 3u);
    // Additions are listed in order of arrival, so the first two are the sheet's tracks with the
    // indices they had then, before the plain file moved them.
    EXPECT_EQ(player->additions()[0].index, 2);
    EXPECT_EQ(player->additions()[1].index, 3);
}

TEST_F(playlist_windows, a_sheet_that_cannot_be_read_adds_nothing) {
    const std::string missing = folder.root() + "music\\missing.cue";
    // The same missing sheet goes through all three routes: added by name, dropped, and inserted
    // at index 0, which the zeroed record holds. None may fall back to adding the sheet's own
    // path.
    player->add_file(missing);
    host::drop_files(player->playlist_window(), {missing}, below_the_rows);
    fileinfo entry = {};
    std::strcpy(entry.file, missing.c_str());
    COPYDATASTRUCT copy = {IPC_PE_INSERTFILENAME, sizeof entry, &entry};
    SendMessageA(player->playlist_window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    EXPECT_TRUE(player->playlist().empty());
    EXPECT_TRUE(player->additions().empty());
}

// Carries the work to the thread and the text of its exception back. It lives on the stack of
// run_within, which does not return while the thread is still running.
struct work_on_thread {
    std::function<void()> work;
    std::string failure;
};

// An exception leaving a thread procedure would end the process, so its text is kept here for
// run_within to report as an ordinary test failure.
DWORD WINAPI run_work(void* parameter) {
    auto& run = *static_cast<work_on_thread*>(parameter);
    try {
        run.work();
    } catch (const std::exception& e) {
        run.failure = e.what();
    }
    return 0;
}

// Runs work on a thread of its own. Past the limit the test fails and the process ends at
// once: the thread is stuck in its windows' messages and cannot be stopped.
void run_within(DWORD limit_ms, std::function<void()> work) {
    work_on_thread run = {std::move(work), {}};
    HANDLE thread = CreateThread(nullptr, 0, run_work, &run, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    if (WaitForSingleObject(thread, limit_ms) == WAIT_TIMEOUT) {
        ADD_FAILURE() << "still running after " << limit_ms << " ms";
        // TerminateProcess runs no exit handlers and flushes no buffers, so without this the
        // failure message just added could be lost.
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 1);
    }
    CloseHandle(thread);
    // Read after the wait, when the thread has finished writing it. An empty text means that no
    // exception was caught.
    EXPECT_EQ(run.failure, "");
}

// Twelve tracks, so that addresses differ in length by one character.
std::string twelve_tracks() {
    std::string text = "FILE \"a.wav\" WAVE\n";
    // Track n starts at second 10 + n, from 11 to 22, so the seconds have two digits and stay
    // below 60 without any padding.
    for (int n = 1; n <= 12; ++n) {
        text += "  TRACK " + std::to_string(n) + " AUDIO\n    INDEX 01 00:" +
                std::to_string(10 + n) + ":00\n";
    }
    return text;
}

// A track address longer than the 259 characters an insertion record holds is never cut:
// the sheet then stays one entry where it was inserted or dropped, and the player gets it
// untouched; appended, the same addresses arrive whole. Cut, the address of a sheet of 259
// characters was the sheet again, inserted and expanded without end.
TEST(long_sheet_paths, are_not_cut_into_wrong_entries_nor_expanded_without_end) {
    std::vector<std::string> failures;
    run_within(10000, [&] {
        host::player_folder folder;
        folder.set_setting("quorvel", "play_list_features", "true");
        // Windows belong to the thread that creates them, so the player is made inside the work.
        // Its messages are then handled on this thread while the test's own thread keeps the time.
        auto player = general_purpose_player(folder);
        enum via_type { insert, drop, append };
        // The lengths straddle the limit. At 257 the addresses ",1" to ",9" still fit in 259
        // characters and ",10" to ",12" do not; at 259 not even the comma fits.
        for (const std::size_t length : {256u, 257u, 258u, 259u}) {
            const std::string start = folder.root() + "music\\";
            // The four characters taken off are for ".cue", so that the whole path comes to
            // exactly this length.
            const std::string name(length - start.size() - 4, 'n');
            const std::string sheet = folder.write_file("music\\" + name + ".cue", twelve_tracks());
            strings tracks;
            for (int n = 1; n <= 12; ++n) tracks.push_back(sheet + "," + std::to_string(n));
            // The longest endings, ",10" to ",12", add three characters: 256 + 3 = 259 fits, 257 +
            // 3 = 260 does not. The sheet is unpacked whole or not at all, so one address that is
            // too long decides for all twelve.
            const bool fits = length + 3 <= 259;
            for (const via_type via : {insert, drop, append}) {
                player->playlist() = {"entry0", "entry1"};
                if (via == insert) {
                    fileinfo entry = {};
                    // The longest sheet, 259 characters and its terminating null, just fills the
                    // 260 characters of the field.
                    std::strcpy(entry.file, sheet.c_str());
                    entry.index = 1;
                    COPYDATASTRUCT copy = {IPC_PE_INSERTFILENAME, sizeof entry, &entry};
                    SendMessageA(player->playlist_window(), WM_COPYDATA, 0,
                                 reinterpret_cast<LPARAM>(&copy));
                } else if (via == drop) {
                    // Row 1 is the same place as index 1 above, so inserting and dropping share
                    // one expected list.
                    host::drop_files(player->playlist_window(), {sheet}, on_row(1));
                } else {
                    player->add_file(sheet);
                }
                strings expected = {"entry0", "entry1"};
                if (via == append) {
                    expected.insert(expected.end(), tracks.begin(), tracks.end());
                } else if (fits) {
                    expected.insert(expected.begin() + 1, tracks.begin(), tracks.end());
                } else {
                    expected.insert(expected.begin() + 1, sheet);
                }
                if (player->playlist() != expected) {
                    failures.push_back("length " + std::to_string(length) + " via " +
                                       std::to_string(via) + ": " +
                                       std::to_string(player->playlist().size()) + " entries");
                }
            }
            // Played, the sheet that stayed one entry is replaced by its whole tracks.
            player->playlist() = {"entry0", sheet, "entry1"};
            // The tracks are expected after entry1, at the end of the list, and not in the place
            // the sheet had.
            strings played = {"entry0", "entry1"};
            played.insert(played.end(), tracks.begin(), tracks.end());
            // The list is awaited rather than compared at once, so the replacement may finish
            // after play has returned.
            if (player->play(1) != 1 ||
                !player->run_until([&] { return player->playlist() == played; }, 2000)) {
                failures.push_back("length " + std::to_string(length) + " played");
            }
        }
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

class flac_expansion : public ::testing::TestWithParam<bool> {};

TEST_P(flac_expansion, a_flac_file_with_a_sheet_arrives_as_its_tracks_only_when_asked) {
    host::player_folder folder;
    folder.set_setting("quorvel", "play_list_features", "true");
    folder.set_setting("quorvel", "unpack_flac_files", GetParam() ? "true" : "false");
    auto player = general_purpose_player(folder);
    const std::string with_sheet = host::build_folder() + "flac-fixtures\\ten_minutes.flac";
    const std::string without = host::build_folder() + "flac-fixtures\\tags_only.flac";
    player->add_file(with_sheet);
    player->add_file(without);
    // The drop on row 0 lands ahead of the two files added before it, so the expected list opens
    // with the dropped file and then repeats it as the added one.
    host::drop_files(player->playlist_window(), {with_sheet}, on_row(0));
    const strings expected =
        GetParam() ? strings{with_sheet + ",1", with_sheet + ",2", with_sheet + ",1",
                             with_sheet + ",2", without}
                   : strings{with_sheet, with_sheet, without};
    EXPECT_EQ(player->playlist(), expected);
}

INSTANTIATE_TEST_SUITE_P(unpack_flac_files, flac_expansion, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // Names the two instances "on" and "off" in the test's output instead
                             // of numbering them.
                             return param.param ? std::string("on") : std::string("off");
                         });

}  // namespace
