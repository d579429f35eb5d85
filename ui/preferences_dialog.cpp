/*
 * Runs the modal preferences dialog, whose three pages are child dialogs created one at a time
 * inside a tab control. Opening copies the current options into open_dialog; each page reads that
 * copy when created and writes to it when destroyed, so changing tabs or confirming begins by
 * destroying the page on show. Module choices are held apart, by the modules object. OK saves and
 * publishes the copy and commits the choices, while Cancel and close discard the choices and leave
 * the copy unused. init_preference_tabs must run before show_preferences, as it supplies each
 * page's procedure, caption and template number.
 */
#include "ui/preferences_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/delegate_modules.h"
#include "platform/guarded.h"
#include "platform/ui_language.h"
#include "platform/user_message.h"
#include "plugin/current_options.h"
#include "plugin/sheet_cache.h"
#include "plugin/message_ids.h"
#include "plugin/plugin_shell.h"
#include "plugin/settings.h"
#include "ui/dialog_data.h"
#include "ui/preference_pages.h"
#include "ui/text_ids.h"

namespace cue {

namespace {

constexpr int preferences_resource = 2;

enum control : int {
    tab_control_id = 101,
    cancel_button = 102,
    ok_button = 103,
};

struct tab_entry {
    DLGPROC procedure = nullptr;
    std::wstring caption;
    int resource = 0;
    const DLGTEMPLATE* page_template = nullptr;  // loaded on the first opening, then kept
};

// Shared by the dialog and its pages, which reach it through the dialog's user data. It outlives
// each dialog, so open sets its members afresh.
dialog_data open_dialog;
std::array<tab_entry, 3> tab_data;

HINSTANCE library() { return input_module().hDllInstance; }

void move_window(HWND window, int x, int y) {
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void switch_page(HWND dialog) {
    const int tab = static_cast<int>(SendMessageW(open_dialog.tab_control, TCM_GETCURSEL, 0, 0));
    if (open_dialog.page) {
        DestroyWindow(open_dialog.page);  // the page keeps its values as it goes
        open_dialog.page = nullptr;
    }
    if (tab < 0 || tab >= static_cast<int>(tab_data.size())) return;
    const tab_entry& entry = tab_data[static_cast<std::size_t>(tab)];
    if (!entry.page_template) return;
    HWND page =
        CreateDialogIndirectParamW(library(), entry.page_template, dialog, entry.procedure, 0);
    if (!page) return;
    open_dialog.page = page;
    const RECT& area = open_dialog.display_area;
    SetWindowPos(page, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER);
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so this does not lead back into switch_page.
    SendMessageW(open_dialog.tab_control, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
    open_dialog.current_tab = tab;
    RedrawWindow(page, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_NOERASE | RDW_ALLCHILDREN);
}

void add_tabs() {
    for (std::size_t i = 0; i < tab_data.size(); ++i) {
        tab_entry& entry = tab_data[i];
        TCITEMW item = {};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = entry.caption.data();
        // An image index of -1 gives the tab no icon.
        item.iImage = -1;
        SendMessageW(open_dialog.tab_control, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        // lay_out takes the page sizes from these templates, so they must be loaded before it
        // runs.
        if (!entry.page_template) entry.page_template = dialog_template(entry.resource);
    }
}

// The tab control, the buttons below it and the dialog around them, sized for the largest
// page. The page sizes are in dialog units of the system font.
void lay_out(HWND dialog) {
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height. With base units of 8 by 16 pixels, ux and uy are both 2, and a page 200 units
    // high takes 200 * 16 / 8 = 400 pixels.
    const LONG units = GetDialogBaseUnits();
    const int bx = LOWORD(units);
    const int by = HIWORD(units);
    const int ux = bx / 4;
    const int uy = by / 8;
    int widest = 0;
    int highest = 0;
    for (const tab_entry& entry : tab_data) {
        if (!entry.page_template) continue;
        widest = std::max<int>(widest, entry.page_template->cx);
        highest = std::max<int>(highest, entry.page_template->cy);
    }
    RECT frame = {0, 0, (widest - 47) * bx / 4, highest * by / 8};
    // TRUE turns the area wanted for a page into the larger rectangle of the whole tab control,
    // whose left and top then fall below zero. The offset brings them to the margin: with left at
    // -4 and ux at 2, everything moves right by 6.
    SendMessageW(open_dialog.tab_control, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&frame));
    OffsetRect(&frame, ux - frame.left, uy - frame.top);
    open_dialog.display_area = frame;
    // FALSE goes the other way, from the placed control to the area inside it, which is where
    // switch_page puts each page.
    SendMessageW(open_dialog.tab_control, TCM_ADJUSTRECT, FALSE,
                 reinterpret_cast<LPARAM>(&open_dialog.display_area));
    SetWindowPos(open_dialog.tab_control, nullptr, frame.left, frame.top, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOZORDER);

    HWND cancel = GetDlgItem(dialog, cancel_button);
    RECT button = {};
    GetWindowRect(cancel, &button);
    // The rectangle is in screen coordinates, but just its width and height are used.
    const int w = button.right - button.left;
    const int h = button.bottom - button.top;
    // Cancel ends flush with the tab control, and OK stands to its left with a gap of ux, both
    // placed by Cancel's width. With frame.right 500, w 75 and ux 2, Cancel starts at 425 and OK
    // at 348.
    move_window(cancel, frame.right - w, frame.bottom + uy);
    move_window(GetDlgItem(dialog, ok_button), frame.right - 2 * w - ux, frame.bottom + uy);

    SetWindowPos(dialog, nullptr, 0, 0, frame.right + uy + 2 * GetSystemMetrics(SM_CXDLGFRAME),
                 frame.bottom + h + 2 * uy + 2 * GetSystemMetrics(SM_CYDLGFRAME) +
                     GetSystemMetrics(SM_CYCAPTION),
                 SWP_NOMOVE | SWP_NOZORDER);
}

// The order matters: the user data must be set before a page asks for it in WM_INITDIALOG, the tab
// control must be known before tabs are added, and the layout must set the display area before the
// first page is placed.
void open(HWND dialog) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&open_dialog));
    open_dialog.page = nullptr;
    open_dialog.current_tab = 0;
    open_dialog.edited = current_options();
    open_dialog.tab_control = GetDlgItem(dialog, tab_control_id);
    add_tabs();
    lay_out(dialog);
    switch_page(dialog);
}

void confirm() {
    // Destroying the page makes it write its controls into the edited copy; without this, changes
    // on the visible page would be missing from what is confirmed.
    if (open_dialog.page) {
        DestroyWindow(open_dialog.page);
        open_dialog.page = nullptr;
    }
    options confirmed = open_dialog.edited;
    // Taking the smaller size cuts a long title and keeps resize from padding a short one with
    // null characters.
    confirmed.title_format.resize(std::min(confirmed.title_format.size(), title_format_max));
    // These two options are acted on once, when the player starts.
    const options& before = current_options();
    if (confirmed.play_list_features != before.play_list_features ||
        confirmed.media_library != before.media_library) {
        show_message(nullptr, IDS_RESTART_NEEDED, MB_OK);
    }
    // The options and the module choices are put in force back to back, nothing read or
    // written between them; the choices are stored after they are in force.
    const bool readings_change = confirmed.resolve_dead_files != before.resolve_dead_files;
    save_settings(confirmed);
    publish_options(confirmed);
    modules::instance().commit_choices();
    // Held sheets were read looking, or not looking, for moved audio.
    if (readings_change) forget_all_sheets();
}

INT_PTR CALLBACK preferences_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            open(dialog);
            return FALSE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lparam);
            // Notifications from other controls arrive here too, so both the sender and the code
            // are checked.
            if (header->hwndFrom == open_dialog.tab_control && header->code == TCN_SELCHANGE) {
                switch_page(dialog);
            }
            return FALSE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case ok_button:
                    confirm();
                    EndDialog(dialog, 0);
                    return TRUE;
                case cancel_button:
                    modules::instance().discard_choices();
                    EndDialog(dialog, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_CLOSE:
            modules::instance().discard_choices();
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// The page must be a direct child of the preferences dialog, and open must already have set the
// user data; there is no check for null.
dialog_data& dialog_data_of_page(HWND page) {
    return *reinterpret_cast<dialog_data*>(GetWindowLongPtrW(GetParent(page), GWLP_USERDATA));
}

void init_preference_tabs() {
    const struct {
        DLGPROC procedure;
        unsigned caption;
        int resource;
    } tabs[] = {
        {guarded<&general_page_proc, FALSE>, IDS_TAB_GENERAL, 3},
        {guarded<&file_types_page_proc, FALSE>, IDS_TAB_FILE_TYPES, 5},
        {guarded<&flac_page_proc, FALSE>, IDS_TAB_FLAC, 6},
    };
    // The table and tab_data are walked by one index, so they need the same number of entries in
    // the same order. The captions are fetched here and reused at each opening.
    for (std::size_t i = 0; i < tab_data.size(); ++i) {
        tab_data[i].procedure = tabs[i].procedure;
        tab_data[i].caption = ui_text(tabs[i].caption);
        tab_data[i].resource = tabs[i].resource;
    }
}

void show_preferences(HWND parent) {
    // Registers the tab control's window class, which must exist before a dialog containing one is
    // created.
    const INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TAB_CLASSES};
    InitCommonControlsEx(&classes);
    // A Unicode dialog, so that its texts show whatever the ANSI code page.
    if (const DLGTEMPLATE* frame = dialog_template(preferences_resource)) {
        DialogBoxIndirectParamW(library(), frame, parent, guarded<&preferences_proc, FALSE>, 0);
    }
    // After Cancel or close the page was destroyed along with the dialog, so the handle still held
    // here is stale.
    open_dialog.page = nullptr;
}

}  // namespace cue
