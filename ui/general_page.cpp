/*
 * Moves the general options between the dialog's edited copy and the page's controls. show_values
 * fills the controls when the page is created, and keep_values reads them back on WM_DESTROY,
 * while the child controls still exist. Both walk the same table of check boxes.
 */
#include <string>

#include "platform/text_conversion.h"
#include "platform/window_text.h"
#include "ui/dialog_data.h"
#include "ui/preference_pages.h"

namespace cue {

namespace {

enum control : int {
    media_library_box = 101,
    play_list_features_box = 102,
    title_edit = 103,
    ignore_errors_box = 107,
    unpack_cues_box = 120,
    remove_audio_box = 121,
    resolve_dead_files_box = 123,
};

constexpr std::size_t shown_title_max = 255;

struct flag_box {
    int id;
    bool options::*flag;
};

// Pairs each check box with the option it stands for. A new boolean option with a box needs just a
// row here to be both shown and kept.
const flag_box flag_boxes[] = {
    {media_library_box, &options::media_library},
    {play_list_features_box, &options::play_list_features},
    {unpack_cues_box, &options::unpack_cues_in_media_library},
    {remove_audio_box, &options::remove_audio_from_media_library},
    {resolve_dead_files_box, &options::resolve_dead_files},
    {ignore_errors_box, &options::ignore_errors},
};

void show_values(HWND page) {
    const options& edited = dialog_data_of_page(page).edited;
    // The edit gets at most the first 255 characters; substr accepts a shorter title and returns
    // it whole.
    SetDlgItemTextW(page, title_edit, to_wide(edited.title_format.substr(0, shown_title_max)).c_str());
    for (const flag_box& box : flag_boxes) {
        CheckDlgButton(page, box.id, edited.*box.flag ? BST_CHECKED : BST_UNCHECKED);
    }
    // The two media library options keep their marks while the library is off; the
    // state follows a change of 101 only when the page is made again.
    EnableWindow(GetDlgItem(page, unpack_cues_box), edited.media_library);
    EnableWindow(GetDlgItem(page, remove_audio_box), edited.media_library);
}

void keep_values(HWND page) {
    options& edited = dialog_data_of_page(page).edited;
    for (const flag_box& box : flag_boxes) {
        edited.*box.flag = IsDlgButtonChecked(page, box.id) == BST_CHECKED;
    }
    // This takes the whole text of the edit, with no limit applied here.
    edited.title_format = to_narrow(wide_window_text(GetDlgItem(page, title_edit)));
}

}  // namespace

INT_PTR CALLBACK general_page_proc(HWND page, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            show_values(page);
            return TRUE;
        case WM_DESTROY:
            keep_values(page);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace cue
