// The open-file dialog hook on the real comdlg32 dialog under a virtual display: a user
// thread types the selection into the dialog's file name box and presses a button, and
// the caller, wherever it calls from, receives the sheets as their tracks.
#include "plugin/open_dialog_expansion.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "message_boxes.h"
#include "player_folder.h"
#include "plugin/hook_installers.h"

namespace {

using namespace std::string_literals;

// Dialog controls of the file name: the combo box of the newer template, the edit box of
// the older one.
constexpr int file_name_combo = 0x47C;
constexpr int file_name_edit = 0x480;

// Null when the window has neither control, which is how find_open_dialog tells an open-file
// dialog from other dialogs.
HWND file_name_box(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, file_name_combo)) return combo;
    return GetDlgItem(dialog, file_name_edit);
}

// Carries the match out of the EnumWindows callback; found stays null when no window qualified.
struct dialog_search {
    HWND found = nullptr;
};

// EnumWindows passes the top-level windows of other processes too, hence the process check.
// "#32770" is the class of system dialogs, message boxes included, so the file name box must be
// there as well. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK find_open_dialog(HWND window, LPARAM context) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char class_name[16] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    if (process == GetCurrentProcessId() && lstrcmpA(class_name, "#32770") == 0 &&
        IsWindowVisible(window) && file_name_box(window)) {
        reinterpret_cast<dialog_search*>(context)->found = window;
        return FALSE;
    }
    return TRUE;
}

// Finds the open-file dialog of this process, types into its file name box and presses
// the button, as a user would.
class dialog_user {
public:
    // The user must exist before the dialog is opened, because the opening call blocks until the
    // dialog closes. The lambda holds its own copy of the text.
    dialog_user(std::string typed, int button)
        : thread_([this, typed, button] { use(typed, button); }) {}
    // Waits for use() to finish, which without a dialog takes 3000 attempts of 20 ms, about a
    // minute.
    ~dialog_user() { thread_.join(); }
    dialog_user(const dialog_user&) = delete;
    dialog_user& operator=(const dialog_user&) = delete;

    bool pressed() const { return pressed_; }

private:
    void use(const std::string& typed, int button) {
        for (int attempt = 0; attempt < 3000; ++attempt) {
            dialog_search search;
            EnumWindows(find_open_dialog, reinterpret_cast<LPARAM>(&search));
            if (search.found) {
                // Sent, not posted: the text is in the box before the button message is queued.
                SendMessageA(file_name_box(search.found), WM_SETTEXT, 0,
                             reinterpret_cast<LPARAM>(typed.c_str()));
                // Posted, so this thread does not wait while the dialog handles the button.
                PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(search.found, button)));
                pressed_ = true;
                return;
            }
            Sleep(20);
        }
    }

    // Declared before thread_, so it is initialised before the thread that writes it starts.
    std::atomic<bool> pressed_{false};
    std::thread thread_;
};

// The route by which GetOpenFileNameA is reached; see open_dialog::call.
enum class caller { import, looked_up, other_module };
// What the buffer holds afterwards: the directory and names separated by NULs, one full path with
// the rest cleared, the dialog's own path with the rest unchecked, or an empty string.
enum class form { list, path, as_chosen, empty };

struct dialog_case {
    // Also the test's name, so it must be unique and made of letters, digits and underscores.
    const char* what;
    std::string typed;
    int button;
    caller from;
    int extra_size;  // nMaxFile beyond the length of the directory; 0 for a large buffer
    bool result;
    form written;
    std::string names;  // after the directory: the list, or the rest of the path
};

// Three tracks give a list, while a single remaining entry gives a plain path. In
// expansion_too_long the buffer has 12 characters beyond the directory: "\a.cue" and its NUL take
// 7, but the list would take 26 (a NUL, three entries of 8, a closing NUL), so the call fails and
// the chosen path stays. The s suffix keeps the NULs inside the literals.
const dialog_case dialog_cases[] = {
    {"one_sheet", "a.cue", IDOK, caller::import, 0, true, form::list,
     "a.cue,1\0a.cue,2\0a.cue,3\0\0"s},
    {"one_sheet_of_one_track", "one.cue", IDOK, caller::looked_up, 0, true, form::path,
     "one.cue,1"},
    {"sheet_among_other_files", "\"a.cue\" \"b.mp3\"", IDOK, caller::other_module, 0, true,
     form::list, "a.cue,1\0a.cue,2\0a.cue,3\0b.mp3\0\0"s},
    {"unreadable_sheet_and_other_file", "\"locked.cue\" \"b.mp3\"", IDOK, caller::import, 0,
     true, form::path, "b.mp3"},
    {"other_file_only", "b.mp3", IDOK, caller::import, 0, true, form::as_chosen, "b.mp3"},
    {"expansion_too_long", "a.cue", IDOK, caller::import, 12, false, form::as_chosen, "a.cue"},
    {"cancelled", "a.cue", IDCANCEL, caller::import, 0, false, form::empty, ""},
};

void PrintTo(const dialog_case& c, std::ostream* out) { *out << c.what; }

class open_dialog : public ::testing::TestWithParam<dialog_case> {
protected:
    void SetUp() override {
        folder_.write_file("music\\a.cue", sheet({1, 2, 3}));
        folder_.write_file("music\\one.cue", sheet({1}));
        folder_.write_file("music\\locked.cue", sheet({1, 2}));
        folder_.write_file("music\\b.mp3", "audio");
        caller_ = LoadLibraryA((host::build_folder() + "fixture_file_caller.dll").c_str());
        ASSERT_NE(caller_, nullptr);
        // Alive during installation, so that a failure box would be answered instead of blocking
        // the test.
        host::message_box_answerer answerer;
        cue::install_open_dialog_hook();
        EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes().front().text;
    }

    // Track n starts at minute n: 2 gives "INDEX 01 02:00:00". The zero before the minute is
    // fixed, so numbers must stay below 10.
    static std::string sheet(const std::vector<int>& tracks) {
        std::string text = "FILE \"b.mp3\" MP3\r\n";
        for (int n : tracks) {
            text += "  TRACK " + std::to_string(n) + " AUDIO\r\n    INDEX 01 0" +
                    std::to_string(n) + ":00:00\r\n";
        }
        return text;
    }

    BOOL call(caller from, OPENFILENAMEA& dialog) const {
        switch (from) {
        case caller::looked_up:
            return reinterpret_cast<decltype(&::GetOpenFileNameA)>(reinterpret_cast<void*>(
                GetProcAddress(GetModuleHandleA("comdlg32.dll"), "GetOpenFileNameA")))(&dialog);
        case caller::other_module:
            return reinterpret_cast<BOOL (*)(OPENFILENAMEA*)>(
                reinterpret_cast<void*>(GetProcAddress(caller_, "caller_GetOpenFileNameA")))(
                &dialog);
        default:
            return GetOpenFileNameA(&dialog);
        }
    }

    host::player_folder folder_;
    HMODULE caller_ = nullptr;
};

TEST_P(open_dialog, hands_the_caller_the_tracks_of_chosen_sheets) {
    const dialog_case& c = GetParam();
    const std::string directory = folder_.root() + "music";
    // Share mode 0 keeps others from opening the sheet for reading while this handle is held,
    // which makes locked.cue the unreadable one. It must stay open until the dialog call has
    // returned.
    const HANDLE locked = CreateFileA((directory + "\\locked.cue").c_str(), GENERIC_READ, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);

    const std::size_t size = c.extra_size ? directory.size() + c.extra_size : 4096;
    // The '#' filling shows which bytes were never written; the NUL at the start means no file
    // name is proposed to the dialog.
    std::string buffer(size, '#');
    buffer[0] = '\0';
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = "All files\0*.*\0";
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(size);
    dialog.lpstrInitialDir = directory.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;

    BOOL result = FALSE;
    {
        // The block ends the user's life, and so joins its thread, before the results are checked.
        const dialog_user user(c.typed, c.button);
        result = call(c.from, dialog);
        EXPECT_TRUE(user.pressed()) << "no open-file dialog appeared";
        CloseHandle(locked);
    }
    EXPECT_EQ(result != FALSE, c.result);

    // After a cancel only the empty string is expected; the file offset is not checked.
    if (c.written == form::empty) {
        EXPECT_EQ(buffer[0], '\0');
        return;
    }
    // The same for both layouts: the name follows one separator, a NUL in a list or a backslash in
    // a path.
    EXPECT_EQ(dialog.nFileOffset, directory.size() + 1);
    if (c.written == form::list) {
        const std::string list = directory + '\0' + c.names;
        EXPECT_EQ(buffer.substr(0, list.size()), list);
    } else {
        std::string path = directory + "\\" + c.names;
        // The terminator is compared too, so a longer text does not pass.
        EXPECT_EQ(buffer.substr(0, path.size() + 1), path + '\0');
        if (c.written == form::path) {
            // Padded with NULs to the full buffer size, so a single '#' left over fails the
            // comparison.
            path.resize(size, '\0');
            EXPECT_EQ(buffer, path) << "the rest of the buffer is cleared";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(real_dialog, open_dialog, ::testing::ValuesIn(dialog_cases),
                         [](const ::testing::TestParamInfo<dialog_case>& param) {
                             return std::string(param.param.what);
                         });

// With lStructSize zero the dialog refuses the record. The trampoline call gives the answer
// without the hook, and the hooked call must match it in result and error code.
TEST(open_dialog_hook, a_record_the_dialog_refuses_reaches_it_unchanged) {
    host::message_box_answerer answerer;
    cue::install_open_dialog_hook();
    ASSERT_TRUE(answerer.boxes().empty());
    OPENFILENAMEA unsized{};
    const BOOL real = cue::trampoline_GetOpenFileNameA(&unsized);
    // Read at once, since the next dialog call replaces the error.
    const DWORD real_error = CommDlgExtendedError();
    EXPECT_EQ(GetOpenFileNameA(&unsized), real);
    EXPECT_EQ(CommDlgExtendedError(), real_error);
    EXPECT_EQ(unsized.lpstrFile, nullptr);
}

}  // namespace
