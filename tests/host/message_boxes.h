// Answers the message boxes that the code under test shows: a thread of its own waits
// for the next one of this process, reads its caption, text and owner, and presses a
// button, as a user would.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace host {

struct shown_box {
    std::string caption;
    std::string text;  // converted from the box's UTF-16 text to UTF-8
    HWND owner = nullptr;
    bool has_cancel = false;
    bool has_retry = false;
};

class message_box_answerer {
public:
    // The commands to press, one per box in order (IDOK, IDRETRY, IDCANCEL...); the last
    // one answers every further box.
    explicit message_box_answerer(std::vector<int> buttons = {IDOK});
    ~message_box_answerer();
    message_box_answerer(const message_box_answerer&) = delete;
    message_box_answerer& operator=(const message_box_answerer&) = delete;

    // The boxes answered so far, after waiting up to timeout_ms for at least `count`.
    std::vector<shown_box> wait_for(std::size_t count, DWORD timeout_ms = 5000);
    // The boxes answered so far, without waiting.
    std::vector<shown_box> boxes();

private:
    static DWORD WINAPI watch(void* self);
    void answer(HWND box);

    std::vector<int> buttons_;
    std::set<HWND> answered_;
    HANDLE thread_ = nullptr;
    HANDLE stop_ = nullptr;
    CRITICAL_SECTION lock_;
    std::vector<shown_box> boxes_;
};

}  // namespace host
