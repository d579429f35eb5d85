/*
 * A thread of its own polls for visible message boxes of this process, records what each one shows
 * and presses the button chosen for it, so the code that opened the box can go on. The records in
 * boxes_ are shared with callers and guarded by lock_; answered_ is used on the polling thread
 * without it.
 */
#include "message_boxes.h"

namespace host {

namespace {

// The static control that holds a message box's text.
constexpr int box_text_id = 0xFFFF;

std::string utf8_text_of(HWND window) {
    wchar_t text[4096] = {};
    GetWindowTextW(window, text, 4096);
    // A UTF-16 unit needs at most three bytes in UTF-8, so whatever fits the first buffer fits
    // this one.
    char utf8[4096 * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

struct search {
    std::vector<HWND> found;
};

BOOL CALLBACK collect_boxes(HWND window, LPARAM context) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char class_name[16] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    // Other dialogs share the class #32770; the text control's id is what tells a message box from
    // them.
    if (process == GetCurrentProcessId() && lstrcmpA(class_name, "#32770") == 0 &&
        IsWindowVisible(window) && GetDlgItem(window, box_text_id)) {
        reinterpret_cast<search*>(context)->found.push_back(window);
    }
    return TRUE;
}

}  // namespace

message_box_answerer::message_box_answerer(std::vector<int> buttons)
    : buttons_(std::move(buttons)) {
    InitializeCriticalSection(&lock_);
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Started last, because the thread uses the event and the lock at once.
    thread_ = CreateThread(nullptr, 0, watch, this, 0, nullptr);
}

message_box_answerer::~message_box_answerer() {
    SetEvent(stop_);
    // The thread must have ended before the lock and the event it uses go away.
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(stop_);
    DeleteCriticalSection(&lock_);
}

void message_box_answerer::answer(HWND box) {
    shown_box shown;
    shown.caption = utf8_text_of(box);
    shown.text = utf8_text_of(GetDlgItem(box, box_text_id));
    shown.owner = GetWindow(box, GW_OWNER);
    shown.has_cancel = GetDlgItem(box, IDCANCEL) != nullptr;
    shown.has_retry = GetDlgItem(box, IDRETRY) != nullptr;

    EnterCriticalSection(&lock_);
    const std::size_t index = boxes_.size();
    // Recorded before the button is pressed, so whoever continues once the box closes already
    // finds it here.
    boxes_.push_back(shown);
    LeaveCriticalSection(&lock_);

    // The last button serves all further boxes: with {IDRETRY, IDCANCEL} the third box gets
    // IDCANCEL. The list must hold at least one button.
    const int button = buttons_[index < buttons_.size() ? index : buttons_.size() - 1];
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

DWORD WINAPI message_box_answerer::watch(void* self) {
    auto* answerer = static_cast<message_box_answerer*>(self);
    // The wait is both the 20 ms pause between polls and the signal to stop.
    while (WaitForSingleObject(answerer->stop_, 20) == WAIT_TIMEOUT) {
        search boxes;
        EnumWindows(collect_boxes, reinterpret_cast<LPARAM>(&boxes));
        std::set<HWND> alive(boxes.found.begin(), boxes.found.end());
        for (HWND box : boxes.found) {
            // A box may still be visible at the next poll; insert succeeds only the first time, so
            // it is answered once.
            if (answerer->answered_.insert(box).second) answerer->answer(box);
        }
        // A handle may come back for a later box once the earlier one is gone.
        for (auto it = answerer->answered_.begin(); it != answerer->answered_.end();) {
            it = alive.count(*it) ? std::next(it) : answerer->answered_.erase(it);
        }
    }
    return 0;
}

std::vector<shown_box> message_box_answerer::wait_for(std::size_t count, DWORD timeout_ms) {
    const DWORD deadline = GetTickCount() + timeout_ms;
    for (;;) {
        std::vector<shown_box> now = boxes();
        // The signed difference stays right when the tick count wraps: a deadline of 5 seen from
        // 0xFFFFFFFB leaves 10 ms. After the timeout the result may hold fewer boxes than asked
        // for.
        if (now.size() >= count || static_cast<int>(deadline - GetTickCount()) <= 0) return now;
        Sleep(10);
    }
}

std::vector<shown_box> message_box_answerer::boxes() {
    EnterCriticalSection(&lock_);
    std::vector<shown_box> copy = boxes_;
    LeaveCriticalSection(&lock_);
    return copy;
}

}  // namespace host
