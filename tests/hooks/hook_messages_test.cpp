// The installers' failure messages, as real message boxes read and answered by a user
// thread: each failed hook is reported at once, and installation goes on with the next.
#include "plugin/hook_installers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "message_boxes.h"
#include "platform/code_writing.h"
#include "player_folder.h"

namespace {

void expect_failure_box(const host::shown_box& box, const std::string& text) {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, "Quorvel");
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_FALSE(box.has_cancel);
    EXPECT_FALSE(box.has_retry);
}

TEST(hook_messages, the_open_dialog_hook_needs_comdlg32_loaded_and_never_loads_it) {
    ASSERT_EQ(GetModuleHandleA("comdlg32.dll"), nullptr);
    host::message_box_answerer answerer;
    cue::install_open_dialog_hook();
    const auto boxes = answerer.wait_for(1);
    ASSERT_EQ(boxes.size(), 1u);
    expect_failure_box(boxes[0], "Failed to hook GetOpenFileNameA");
    EXPECT_EQ(GetModuleHandleA("comdlg32.dll"), nullptr);
}

unsigned char* kernel32_function(const char* name) {
    return reinterpret_cast<unsigned char*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

TEST(hook_messages, each_refused_file_function_is_reported_in_turn) {
    // test al, al in place of mov edi, edi: the functions work on, but the length decoder
    // does not accept their first instruction.
    const unsigned char refused[] = {0x84, 0xC0};
    for (const char* name : {"CreateFileA", "GetFileAttributesW"}) {
        unsigned char* function = kernel32_function(name);
        ASSERT_EQ(function[0], 0x8B) << name;
        ASSERT_TRUE(cue::write_code(function, refused, sizeof refused)) << name;
    }
    host::player_folder folder;
    const std::string sheet = folder.write_file("a.cue", "FILE \"a.wav\" WAVE\r\n");

    host::message_box_answerer answerer;
    cue::install_file_hooks();
    const auto boxes = answerer.wait_for(2);
    ASSERT_EQ(boxes.size(), 2u);
    expect_failure_box(boxes[0], "Failed to hook CreateFileA");
    expect_failure_box(boxes[1], "Failed to hook GetFileAttributesW");

    EXPECT_EQ(kernel32_function("CreateFileA")[0], 0x84) << "left as it was";
    EXPECT_EQ(kernel32_function("GetFileAttributesW")[0], 0x84) << "left as it was";
    EXPECT_EQ(GetFileAttributesA((sheet + ",1").c_str()), GetFileAttributesA(sheet.c_str()))
        << "the hooks between the failures are in place";
    const HANDLE opened = CreateFileW(
        std::wstring(sheet.begin(), sheet.end()).append(L",1").c_str(), GENERIC_READ,
        FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(opened, INVALID_HANDLE_VALUE);
    CloseHandle(opened);
}

}  // namespace
