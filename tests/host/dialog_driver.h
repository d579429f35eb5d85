// Drives the dialogs that the code under test runs modally, as a user would: the dialog
// blocks the thread that opens it, so a thread of its own finds the dialog window of this
// process, works its controls with the messages that clicks and typing send, reads their
// state, and ends it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace host {

// Which dialog to wait for: a top-level dialog of this process, not a message box, with a
// control of this id and window class.
struct dialog_key {
    int control_id;
    const char* control_class;
};

// Calls `open` on this thread; once the dialog shows, `drive` gets it on a thread of its
// own. A dialog that `drive` leaves open is closed as its close button would. False when
// no dialog showed.
bool drive_modal(const std::function<void()>& open, dialog_key key,
                 const std::function<void(HWND)>& drive, DWORD timeout_ms = 5000);

// Waits for the dialog to be gone; false when it still shows after the timeout.
bool wait_until_closed(HWND dialog, DWORD timeout_ms = 5000);

// The controls, as a user works them. The window of a control is its dialog or page.
void click(HWND window, int id);
void select_tab(HWND dialog, int tab_control_id, int index);
void select_list_entry(HWND window, int list_id, int index);
// Replaces the text as typing does: the edit is marked modified and reports the change.
void type_text(HWND window, int id, const std::string& utf8);
// Sets the text as pasting a long one would, past what the edit shows, and reports it.
void set_text(HWND window, int id, const std::string& utf8);
void close_from_title_bar(HWND dialog);

// What the controls show, converted from UTF-16 to UTF-8.
std::string text_of(HWND window);
std::string text_of(HWND window, int id);
bool is_checked(HWND window, int id);
bool is_enabled(HWND window, int id);
std::vector<std::string> list_entries(HWND window, int list_id);
int list_selection(HWND window, int list_id);  // LB_ERR when none
std::vector<std::string> tab_captions(HWND dialog, int tab_control_id);
// The page the dialog shows: its child dialog.
HWND page_of(HWND dialog);
RECT client_rect_of(HWND dialog, int id);  // in the dialog's client coordinates

std::wstring utf16(const std::string& utf8);
std::string utf8(const std::wstring& utf16);

}  // namespace host
