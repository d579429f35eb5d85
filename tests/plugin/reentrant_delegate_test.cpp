// A delegate whose GetFileInfo calls the player back, on the same thread, and so reaches
// our winampGetExtendedFileInfo for a track of the sheet whose length it is being asked
// for: the first answer must still come, without a hang. And one that, asked on a worker
// thread, waits for the player's main thread: the main thread is not held up meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "fixture_audio.h"
#include "player.h"
#include "player_folder.h"

namespace {

using calls_back_fn = void (*)(int*, int*);

// Ends the process with a message when the guarded call does not return in time: a hang
// would otherwise only show as the test's time-out.
class watchdog {
public:
    explicit watchdog(DWORD ms)
        : thread_([this, ms] {
              for (DWORD waited = 0; !done_; waited += 10) {
                  if (waited >= ms) {
                      std::fprintf(stderr, "hung: the call did not return in %lu ms\n", ms);
                      std::fflush(stderr);
                      ExitProcess(3);
                  }
                  Sleep(10);
              }
          }) {}
    ~watchdog() {
        done_ = true;
        thread_.join();
    }
    watchdog(const watchdog&) = delete;
    watchdog& operator=(const watchdog&) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Two titled tracks of the fixture audio file `audio`.rea beside the sheet.
std::string sheet_of(const std::string& audio) {
    return "FILE \"" + audio + ".rea\" WAVE\r\nTRACK 01 AUDIO\r\nTITLE \"One\"\r\n"
           "INDEX 01 00:00:00\r\nTRACK 02 AUDIO\r\nTITLE \"Two\"\r\nINDEX 01 00:10:00\r\n";
}

// An export of one of the player's loaded input libraries; null when it has none.
template <class Function>
Function export_of(host::player& player, const char* library, const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(player.input(library)->library, name)));
}

TEST(reentrant_delegate, a_length_the_delegate_tells_comes_while_it_calls_the_player_back) {
    host::player_folder folder;
    folder.add_plugin("fixture_reentrant.dll", "in_reentrant.dll");
    const std::string sheet = folder.write_file("music\\album.cue", sheet_of("album"));
    folder.write_file("music\\album.rea", fixture::audio_file_of_ms(30000));
    host::player player(folder);
    const auto calls_back =
        export_of<calls_back_fn>(player, "in_reentrant.dll", "fixture_calls_back");
    ASSERT_NE(calls_back, nullptr);

    char title[GETFILEINFO_TITLE_LENGTH] = "untouched";
    int length = -5;
    {
        watchdog guard(15000);
        player.quorvel().GetFileInfo((sheet + ",2").c_str(), title, &length);
    }
    EXPECT_STREQ(title, " - Two");
    EXPECT_EQ(length, 20000) << "the audio's length, told by the delegate, less the start";
    int asked = 0;
    int answered = 0;
    calls_back(&asked, &answered);
    EXPECT_EQ(asked, 1) << "the delegate asked the player once, for the one audio file";
    EXPECT_EQ(answered, 0) << "a sheet being resolved is not found from inside its resolution";

    // Resolved, the sheet answers the same request.
    char value[64] = {};
    const auto extended = export_of<winampGetExtendedFileInfo_fn>(player, "in_quorvel.dll",
                                                                  "winampGetExtendedFileInfo");
    ASSERT_EQ(extended((sheet + ",1").c_str(), "title", value, sizeof value), 1);
    EXPECT_STREQ(value, "One");
}

// The worker's delegate waits in SendMessage for the main thread, which is busy with
// another sheet; only once the main thread is back among its messages does the worker's
// answer come.
TEST(reentrant_delegate, a_worker_waiting_on_the_player_holds_up_no_other_sheet) {
    host::player_folder folder;
    folder.add_plugin("fixture_reentrant.dll", "in_reentrant.dll");
    std::string sheets[2];
    const char* names[2] = {"worker", "main"};
    for (int i = 0; i < 2; ++i) {
        sheets[i] = folder.write_file(std::string("music\\") + names[i] + ".cue",
                                      sheet_of(names[i]));
        folder.write_file(std::string("music\\") + names[i] + ".rea",
                          fixture::audio_file_of_ms(30000));
    }
    host::player player(folder);
    const auto calls_back =
        export_of<calls_back_fn>(player, "in_reentrant.dll", "fixture_calls_back");
    const auto extended = export_of<winampGetExtendedFileInfo_fn>(player, "in_quorvel.dll",
                                                                  "winampGetExtendedFileInfo");
    ASSERT_NE(calls_back, nullptr);
    ASSERT_NE(extended, nullptr);

    watchdog guard(20000);
    std::atomic<int> worker_answer{-1};
    char worker_value[64] = {};
    const std::string worker_track = sheets[0] + ",2";
    std::thread worker([&] {
        worker_answer = extended(worker_track.c_str(), "title", worker_value, sizeof worker_value);
    });
    // Without looking at messages, until the worker's delegate has asked the player.
    for (int asked = 0, answered = 0; asked == 0; Sleep(5)) calls_back(&asked, &answered);

    char title[GETFILEINFO_TITLE_LENGTH] = "untouched";
    int length = -5;
    player.quorvel().GetFileInfo((sheets[1] + ",2").c_str(), title, &length);
    EXPECT_STREQ(title, " - Two");
    EXPECT_EQ(length, 20000);

    while (worker_answer == -1) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(1);
    }
    worker.join();
    EXPECT_EQ(worker_answer, 1);
    EXPECT_STREQ(worker_value, "Two");
}

}  // namespace
