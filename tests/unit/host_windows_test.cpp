// The look-ups of the player's windows, against real windows of the test host.
#include "plugin/host_windows.h"

#include <gtest/gtest.h>

#include "player_windows.h"
#include "plugin/plugin_shell.h"

namespace {

TEST(host_windows, main_window_is_found_by_class_once_and_kept) {
    host::player_windows player;
    In_Module& record = cue::input_module();
    // The record is reached by reference and outlives this test, so a handle left in it would be
    // returned without any search; null forces the look-up by class.
    record.hMainWindow = nullptr;
    EXPECT_EQ(cue::main_window(), player.main());
    EXPECT_EQ(record.hMainWindow, player.main()) << "kept in the record";
}

TEST(host_windows, main_window_prefers_what_the_player_filled_in) {
    host::player_windows player;
    // A second window beside the player's own makes the two sources disagree: the search by class
    // would give player.main(), so getting this one shows that the filled-in field wins.
    HWND other = CreateWindowA("STATIC", "other", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                               nullptr);
    cue::input_module().hMainWindow = other;
    EXPECT_EQ(cue::main_window(), other);
    DestroyWindow(other);
}

TEST(host_windows, playlist_window_is_asked_of_the_main_window) {
    host::player_windows player;
    cue::input_module().hMainWindow = player.main();
    EXPECT_EQ(cue::playlist_window(), player.playlist());
}

TEST(host_windows, library_window_is_the_first_child_of_winamp_library) {
    // Asked before any library window exists, so the answer must be null; moving this below the
    // creation would lose that case.
    EXPECT_EQ(cue::library_window(), nullptr);
    HWND library = CreateWindowA("STATIC", "Winamp Library", WS_OVERLAPPED, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, library, nullptr, nullptr,
                               nullptr);
    EXPECT_EQ(cue::library_window(), child);

    // The library and its child still exist here, so the handed-over window has to win over a
    // search that would succeed.
    HWND handed = CreateWindowA("STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    cue::set_library_window(handed);
    EXPECT_EQ(cue::library_window(), handed) << "the handed-over window comes first";
    // Withdrawn before the window is destroyed, so that no later look-up returns a dead handle.
    cue::set_library_window(nullptr);
    DestroyWindow(handed);
    DestroyWindow(library);
}

}  // namespace
