/*
 * Operates and reads this process's dialogs through window messages. drive_modal starts a thread
 * that polls for the wanted dialog, then opens it on the calling thread, which stays blocked while
 * the other thread runs the given steps. Those steps can use the helpers below, which set controls
 * and send the notifications a user's action would cause, or read back texts, selections and
 * positions. Text is UTF-8 for callers and UTF-16 in the messages.
 */
#include "dialog_driver.h"

#include <commctrl.h>

namespace host {

namespace {

constexpr int message_box_text_id = 0xFFFF;

struct search {
    dialog_key key;
    HWND found = nullptr;
};

// Accepts a visible dialog of this process whose control with the key's id also has the key's
// class, compared without regard to case. Dialogs with a message box's text control are passed
// over.
BOOL CALLBACK find_dialog(HWND window, LPARAM context) {
    auto* wanted = reinterpret_cast<search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char class_name[16] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    if (process != GetCurrentProcessId() || lstrcmpA(class_name, "#32770") != 0 ||
        !IsWindowVisible(window) || GetDlgItem(window, message_box_text_id)) {
        return TRUE;
    }
    HWND control = GetDlgItem(window, wanted->key.control_id);
    char control_class[64] = {};
    GetClassNameA(control, control_class, sizeof control_class);
    if (control && lstrcmpiA(control_class, wanted->key.control_class) == 0) {
        wanted->found = window;
        return FALSE;
    }
    return TRUE;
}

struct drive_job {
    dialog_key key;
    std::function<void(HWND)> drive;
    DWORD timeout_ms;
    HWND dialog = nullptr;
};

// Looks at least once, even with a timeout of 0, and leaves job->dialog null when time runs out.
DWORD WINAPI drive_thread(void* context) {
    auto* job = static_cast<drive_job*>(context);
    const DWORD deadline = GetTickCount() + job->timeout_ms;
    for (;;) {
        search wanted{job->key};
        EnumWindows(find_dialog, reinterpret_cast<LPARAM>(&wanted));
        if (wanted.found) {
            job->dialog = wanted.found;
            break;
        }
        // The signed difference survives the tick counter's wrap: a deadline of 5 seen at
        // 0xFFFFFFFB still leaves 10 ms.
        if (static_cast<int>(deadline - GetTickCount()) <= 0) return 0;
        Sleep(10);
    }
    job->drive(job->dialog);
    // A dialog the steps left open is closed here, so that the blocked open() can return.
    if (IsWindow(job->dialog)) close_from_title_bar(job->dialog);
    return 0;
}

}  // namespace

// One UTF-16 unit per UTF-8 byte is always enough, plus the NUL, which n counts and the resize
// drops. Conversion stops at the first NUL in the text.
std::wstring utf16(const std::string& utf8_text) {
    std::wstring wide(utf8_text.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8_text.c_str(), -1, wide.data(),
                                      static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return wide;
}

// The explicit size keeps NULs inside the text and adds none at the end. The first call only
// measures.
std::string utf8(const std::wstring& utf16_text) {
    if (utf16_text.empty()) return {};
    const int size = static_cast<int>(utf16_text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16_text.data(), size, nullptr, 0, nullptr,
                                      nullptr);
    std::string narrow(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16_text.data(), size, narrow.data(), n, nullptr, nullptr);
    return narrow;
}

// The job lives on this stack, so the thread must end before the return. If open() returns without
// showing the dialog, the wait lasts until the timeout. drive runs on the other thread.
bool drive_modal(const std::function<void()>& open, dialog_key key,
                 const std::function<void(HWND)>& drive, DWORD timeout_ms) {
    drive_job job{key, drive, timeout_ms};
    HANDLE thread = CreateThread(nullptr, 0, drive_thread, &job, 0, nullptr);
    open();
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return job.dialog != nullptr;
}

bool wait_until_closed(HWND dialog, DWORD timeout_ms) {
    const DWORD deadline = GetTickCount() + timeout_ms;
    while (IsWindow(dialog)) {
        if (static_cast<int>(deadline - GetTickCount()) <= 0) return false;
        Sleep(10);
    }
    return true;
}

void click(HWND window, int id) { SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0); }

// TCM_SETCURSEL does not notify the parent, so TCN_SELCHANGE is sent by hand; without it the
// dialog would not learn of the new tab.
void select_tab(HWND dialog, int tab_control_id, int index) {
    HWND tabs = GetDlgItem(dialog, tab_control_id);
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    NMHDR header = {tabs, static_cast<UINT_PTR>(tab_control_id), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(dialog, WM_NOTIFY, static_cast<WPARAM>(tab_control_id),
                 reinterpret_cast<LPARAM>(&header));
}

// LB_SETCURSEL is equally silent, hence the LBN_SELCHANGE sent after it.
void select_list_entry(HWND window, int list_id, int index) {
    HWND list = GetDlgItem(window, list_id);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(list_id, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

// Selecting from 0 to -1 takes the whole text, so the new text replaces it instead of being
// inserted.
void type_text(HWND window, int id, const std::string& utf8_text) {
    HWND edit = GetDlgItem(window, id);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(utf16(utf8_text).c_str()));
}

// Replaces the text in one message, then reports the change to the window explicitly.
void set_text(HWND window, int id, const std::string& utf8_text) {
    HWND edit = GetDlgItem(window, id);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(utf16(utf8_text).c_str()));
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
}

// Posted, so it returns before the dialog has closed; wait_until_closed does the waiting.
void close_from_title_bar(HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

std::string text_of(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int n = GetWindowTextW(window, text.data(), length + 1);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return utf8(text);
}

std::string text_of(HWND window, int id) { return text_of(GetDlgItem(window, id)); }

bool is_checked(HWND window, int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }

bool is_enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != 0; }

// A count of LB_ERR (-1) gives an empty result. Each buffer has room for the NUL that LB_GETTEXT
// writes, and the resize removes it.
std::vector<std::string> list_entries(HWND window, int list_id) {
    HWND list = GetDlgItem(window, list_id);
    std::vector<std::string> entries;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        entries.push_back(utf8(text));
    }
    return entries;
}

// LB_ERR (-1) when nothing is selected.
int list_selection(HWND window, int list_id) {
    return static_cast<int>(SendDlgItemMessageW(window, list_id, LB_GETCURSEL, 0, 0));
}

std::vector<std::string> tab_captions(HWND dialog, int tab_control_id) {
    HWND tabs = GetDlgItem(dialog, tab_control_id);
    std::vector<std::string> captions;
    const LRESULT count = SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        captions.push_back(utf8(text));
    }
    return captions;
}

// The first direct child that is itself a dialog, visible or not, in z-order; null if there is
// none.
HWND page_of(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char class_name[16] = {};
        GetClassNameA(child, class_name, sizeof class_name);
        if (lstrcmpA(class_name, "#32770") == 0) return child;
    }
    return nullptr;
}

// Both corners are mapped together, from screen coordinates to the dialog's client area.
RECT client_rect_of(HWND dialog, int id) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace host
