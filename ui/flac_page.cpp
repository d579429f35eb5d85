/*
 * Shows the FLAC option as a check box and copies its mark back into the dialog's edited options
 * when the page goes.
 */
#include "ui/dialog_data.h"
#include "ui/preference_pages.h"

namespace cue {

namespace {

constexpr int unpack_flac_files_box = 101;

}  // namespace

INT_PTR CALLBACK flac_page_proc(HWND page, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            CheckDlgButton(page, unpack_flac_files_box,
                           dialog_data_of_page(page).edited.unpack_flac_files ? BST_CHECKED
                                                                       : BST_UNCHECKED);
            return TRUE;
        case WM_DESTROY:
            // A window gets WM_DESTROY before its children are destroyed, so the box can still be
            // read here.
            dialog_data_of_page(page).edited.unpack_flac_files =
                IsDlgButtonChecked(page, unpack_flac_files_box) == BST_CHECKED;
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace cue
