/*
 * Fills one list with file extensions and another with the modules that can handle the selected
 * extension, and passes the user's pick to the shared modules object. Selecting an extension
 * rebuilds the module list, and selecting a module records the choice at once. Nothing goes
 * through dialog_data, so there is no WM_DESTROY step: the preferences dialog commits or discards
 * the collected choices when it closes.
 */
#include <set>
#include <string>
#include <vector>

#include "platform/delegate_modules.h"
#include "platform/text_conversion.h"
#include "ui/preference_pages.h"

namespace cue {

namespace {

enum control : int {
    extension_list = 101,
    module_list = 102,
};

// "description [FILE.DLL]", and " (unicode)" for a module that takes wide names.
std::string module_entry(const module& candidate) {
    std::string text = candidate.description() + " [" + candidate.file_name() + "]";
    if (candidate.is_unicode()) text += " (unicode)";
    return text;
}

// The text of the selected entry, in the ANSI code page as the registry keeps
// extensions; false when none is selected.
bool selected_text(HWND list, std::string& text) {
    const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return false;
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR) return false;
    // LB_GETTEXTLEN leaves out the terminating null, so a text of 3 characters needs a buffer of
    // 4.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(buffer.data()));
    text = to_narrow(std::wstring(buffer.data()));
    return true;
}

LRESULT add_text(HWND list, const std::string& text) {
    return SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(text).c_str()));
}

// The module pointer travels as the item data of its entry, at the index LB_ADDSTRING returned, so
// that choose_selected_module can read it back without parsing the text.
void add_entry(HWND list, const std::string& text, module* candidate) {
    const LRESULT index = add_text(list, text);
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(candidate));
}

void show_extensions(HWND page) {
    std::set<std::string> extensions;
    modules::instance().list_extensions(extensions);
    HWND list = GetDlgItem(page, extension_list);
    for (const std::string& extension : extensions) {
        add_text(list, extension);
    }
    if (!extensions.empty()) SendMessageW(list, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the page sends itself one to fill the module list
    // for the first extension. With no extensions nothing is selected, and the handler returns
    // early.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(extension_list, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

void show_modules_of_selected_extension(HWND page) {
    std::string extension;
    if (!selected_text(GetDlgItem(page, extension_list), extension)) return;
    HWND list = GetDlgItem(page, module_list);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // This entry gets no item data, so it reads back as zero, which choose_selected_module passes
    // on as a null module.
    SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"None"));
    std::set<module*> candidates;
    modules::instance().list_candidates(extension, candidates);
    const module* chosen = modules::instance().chosen_module(extension);
    if (!chosen) SendMessageW(list, LB_SETCURSEL, 0, 0);
    for (module* candidate : candidates) {
        add_entry(list, module_entry(*candidate), candidate);
        if (candidate == chosen) {
            const LRESULT last = SendMessageW(list, LB_GETCOUNT, 0, 0) - 1;
            // Selecting in code raises no LBN_SELCHANGE, so showing the present choice does not
            // record it as a new one.
            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(last), 0);
        }
    }
}

void choose_selected_module(HWND page) {
    std::string extension;
    if (!selected_text(GetDlgItem(page, extension_list), extension)) return;
    HWND list = GetDlgItem(page, module_list);
    const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
    // Without this check LB_ERR would be used as an item index in the next message.
    if (index == LB_ERR) return;
    auto* choice = reinterpret_cast<module*>(
        SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    modules::instance().choose_module(extension, choice);
}

}  // namespace

INT_PTR CALLBACK file_types_page_proc(HWND page, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            show_extensions(page);
            return TRUE;
        case WM_COMMAND:
            if (HIWORD(wparam) == LBN_SELCHANGE) {
                if (LOWORD(wparam) == extension_list) show_modules_of_selected_extension(page);
                if (LOWORD(wparam) == module_list) choose_selected_module(page);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace cue
