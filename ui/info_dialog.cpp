/*
 * Shows one playlist entry's track in a modal dialog and writes an edited title or performer back
 * to its CUE sheet. info_box passes a request to the dialog procedure; on_init splits the entry's
 * address into sheet path and track number and fills the controls by one of two routes, for a FLAC
 * file or for a CUE sheet. The CUE route takes tracks from the cache, replaces their texts with
 * exact ones read from the sheet, and notes the track's offset in the request. on_save later uses
 * that offset, with the number and the edits' modified flags, to update the sheet.
 */
#include "ui/info_dialog.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cue_reader.h"
#include "core/flac_reader.h"
#include "core/sheet_names.h"
#include "core/track_address.h"
#include "core/track_lines.h"
#include "platform/file_bytes.h"
#include "platform/guarded.h"
#include "platform/text_conversion.h"
#include "platform/ui_language.h"
#include "platform/window_text.h"
#include "plugin/plugin_shell.h"
#include "plugin/sheet_cache.h"
#include "plugin/sheet_writer.h"
#include "ui/text_ids.h"

namespace cue {

namespace {

constexpr int info_dialog_resource = 1;

enum control : int {
    title_edit = 101,
    performer_edit = 103,
    track_list_box = 105,
    album_edit = 106,
    length_edit = 109,
    position_edit = 111,
    sheet_edit = 112,
    save_button = 114,
    number_edit = 117,
    audio_edit = 120,
};

// What one opening of the dialog works on; it lives in info_box while the dialog runs.
struct info_request {
    // Borrowed from the caller of info_box, not copied; on_init reads it while the dialog is being
    // created.
    const char* file;
    std::string sheet_path;
    // Stays -1 until on_init has split the address.
    int number = -1;
    std::size_t sheet_offset = 0;  // of the track shown, for Save
};

void set_caption(HWND dialog, unsigned text) { SetWindowTextW(dialog, ui_text(text).c_str()); }

void set_text(HWND dialog, int id, const std::wstring& text) {
    SetDlgItemTextW(dialog, id, text.c_str());
}

void set_ansi_text(HWND dialog, int id, const std::string& text) {
    set_text(dialog, id, to_wide(text));
}

std::string ansi_to_utf8(const std::string& text) { return wide_to_utf8(to_wide(text)); }

// The sheet's tracks with their texts in UTF-8, taken from the sheet itself: the tracks of
// the cache hold them in the ANSI code page, which may have lost letters of a UTF-8 sheet.
// A file name that the cache resolved to another file keeps the resolved name.
std::map<int, track> exact_tracks(const std::string& sheet_path,
                                  const std::map<int, track>& cached) {
    // The copy starts with the cached texts turned into UTF-8, so every track has something to
    // show even if the sheet cannot be read or no longer matches.
    std::map<int, track> exact = cached;
    for (auto& entry : exact) {
        track& t = entry.second;
        for (std::string* text : {&t.title, &t.performer}) *text = ansi_to_utf8(*text);
        for (shared_text* text : {&t.album, &t.album_performer, &t.file_name}) {
            *text = ansi_to_utf8(*text);
        }
    }
    std::string bytes;
    // A sheet that cannot be read, or that read_file_bytes does not accept within max_sheet_bytes,
    // leaves the cached texts in place.
    if (read_file_bytes(sheet_path, max_sheet_bytes, bytes) != file_read::read) return exact;
    const parsed_sheet sheet = parse_sheet(bytes, sheet_path);
    // Texts of a UTF-8 sheet pass through unchanged; those of any other sheet are taken as ANSI
    // and converted, so that all results share one encoding.
    const auto utf8 = [&sheet](std::string_view text) {
        return sheet.utf8 ? std::string(text) : ansi_to_utf8(std::string(text));
    };
    for (const parsed_track& p : sheet.tracks) {
        const auto found = exact.find(p.number);
        // Number and offset must both agree. If the sheet was changed since it was cached and
        // track 5 now starts elsewhere, track 5 keeps its cached texts instead of taking those of
        // a different place in the file.
        if (found == exact.end() || found->second.sheet_offset != p.sheet_offset) continue;
        track& t = found->second;
        // The key is sure to exist, since exact began as a copy of cached and no entry is added or
        // removed.
        const track& stored = cached.at(p.number);
        t.title = utf8(p.title);
        // A track without a performer of its own shows the album's.
        t.performer = utf8(p.performer.empty() ? sheet.album_performer : p.performer);
        t.album = utf8(sheet.album);
        const std::string named = resolve_file_path(sheet_path, sheet.file_value(p)).file_name;
        // The cached name is in the ANSI code page, so the fresh name is narrowed before the two
        // are compared. If they are equal the exact spelling replaces the cached one; if not, the
        // cache points at another file and its name stays.
        if (to_narrow(utf8_to_wide(utf8(named))) == stored.file_name) t.file_name = utf8(named);
    }
    return exact;
}

// The list scrolls sideways as far as its widest line reaches.
void fill_track_list(HWND dialog, const std::vector<std::string>& utf8_lines) {
    HWND list = GetDlgItem(dialog, track_list_box);
    HDC context = GetDC(list);
    LONG widest = 0;
    for (const std::string& utf8_line : utf8_lines) {
        const std::wstring line = utf8_to_wide(utf8_line);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        SIZE extent = {};
        GetTextExtentPoint32W(context, line.c_str(), static_cast<int>(line.size()), &extent);
        if (extent.cx > widest) widest = extent.cx;
    }
    const int extent = MulDiv(widest, 72, GetDeviceCaps(context, LOGPIXELSX));
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);
    ReleaseDC(list, context);
}

// False when the sheet has no tracks: only its path and the number are shown.
bool show_cue_sheet(HWND dialog, info_request& request) {
    set_caption(dialog, IDS_CUE_INFORMATION);
    const auto cached = sheet_tracks(request.sheet_path);
    // on_init leaves the dialog open after this, with the path and number it has already set.
    if (!cached || cached->empty()) return false;
    const std::map<int, track> tracks = exact_tracks(request.sheet_path, *cached);
    // The dialog has one album field, filled from the lowest-numbered track even when the
    // requested number is not in the sheet.
    set_text(dialog, album_edit, utf8_to_wide(tracks.begin()->second.album));
    const auto chosen = tracks.find(request.number);
    if (chosen != tracks.end()) {
        const track& t = chosen->second;
        // Noted for on_save, which passes it on with the track number to say which track to
        // change.
        request.sheet_offset = t.sheet_offset;
        set_text(dialog, title_edit, utf8_to_wide(t.title));
        set_text(dialog, performer_edit, utf8_to_wide(t.performer));
        set_ansi_text(dialog, position_edit, format_mm_ss(start_ms(t)));
        set_ansi_text(dialog, length_edit, format_mm_ss(length_ms(t)));
    }
    const track_list list = list_tracks(tracks);
    fill_track_list(dialog, list.lines);
    set_text(dialog, audio_edit, utf8_to_wide(list.audio_file));
    // on_save tells the user's edits by these flags, so they are cleared once the texts are in
    // place; a flag left set would have an untouched field written to the sheet.
    SendDlgItemMessageW(dialog, title_edit, EM_SETMODIFY, FALSE, 0);
    SendDlgItemMessageW(dialog, performer_edit, EM_SETMODIFY, FALSE, 0);
    return true;
}

// False when the FLAC file has no such track. Its sheet is not ours to rewrite. The tags'
// texts are UTF-16 and are shown as they are.
bool show_flac_sheet(HWND dialog, const std::string& sheet_path, int n) {
    set_caption(dialog, IDS_FLAC_INFORMATION);
    const held_track record = find_track(sheet_path, n);
    if (!record) return false;
    const track& chosen = *record;
    set_ansi_text(dialog, audio_edit, sheet_path);
    SendDlgItemMessageW(dialog, title_edit, EM_SETREADONLY, TRUE, 0);
    SendDlgItemMessageW(dialog, performer_edit, EM_SETREADONLY, TRUE, 0);
    EnableWindow(GetDlgItem(dialog, save_button), FALSE);
    set_ansi_text(dialog, position_edit, format_mm_ss(start_ms(chosen)));
    set_ansi_text(dialog, length_edit, format_mm_ss(length_ms(chosen)));
    // The tags are read from the file again because the track found above holds its texts in the
    // ANSI code page. If the file yields no sheet, or its sheet lacks track n, the ANSI texts are
    // shown instead.
    const std::optional<flac_sheet> sheet = read_flac_sheet(sheet_path);
    // The empty iterator just gives tags a value when there is no sheet; the test below checks the
    // sheet first and then never compares it.
    const auto tags = sheet ? sheet->tracks.find(n) : std::map<int, flac_track>::const_iterator{};
    if (!sheet || tags == sheet->tracks.end()) {
        set_ansi_text(dialog, album_edit, chosen.album);
        set_ansi_text(dialog, performer_edit, chosen.performer);
        set_ansi_text(dialog, title_edit, chosen.title);
        return true;
    }
    // On Windows wchar_t is a 16-bit UTF-16 unit, so copying unit by unit keeps surrogate pairs
    // intact.
    const auto wide = [](const std::u16string& text) {
        return std::wstring(text.begin(), text.end());
    };
    const flac_track& t = tags->second;
    set_text(dialog, album_edit, wide(sheet->album));
    set_text(dialog, performer_edit, wide(t.performer.empty() ? sheet->artist : t.performer));
    set_text(dialog, title_edit, wide(t.title));
    return true;
}

// Half the dialog's size is taken from the middle of the work area, which leaves out the taskbar.
// With a work area of 1920 by 1040 and a dialog of 400 by 300, x is 960 - 200 = 760 and y is 520 -
// 150 = 370.
void centre_in_work_area(HWND dialog) {
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame = {};
    GetWindowRect(dialog, &frame);
    const int x = work.left + (work.right - work.left) / 2 - (frame.right - frame.left) / 2;
    const int y = work.top + (work.bottom - work.top) / 2 - (frame.bottom - frame.top) / 2;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

INT_PTR on_init(HWND dialog, info_request& request) {
    // Kept for on_save, since the parameter of WM_INITDIALOG comes just once.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&request));
    const split_address address = split_track_address(request.file);
    request.sheet_path = address.sheet_path;
    request.number = address.number;
    set_ansi_text(dialog, sheet_edit, address.sheet_path);
    // TRUE shows the value as signed, so a negative number appears with its minus sign despite the
    // cast to UINT.
    SetDlgItemInt(dialog, number_edit, static_cast<UINT>(address.number), TRUE);
    const bool shown = is_flac_sheet_path(address.sheet_path)
                           ? show_flac_sheet(dialog, address.sheet_path, address.number)
                           : show_cue_sheet(dialog, request);
    if (!shown) return 0;
    centre_in_work_area(dialog);
    return 1;
}

bool is_modified(HWND dialog, int id) {
    return SendDlgItemMessageW(dialog, id, EM_GETMODIFY, 0, 0) != 0;
}

// Only what the user changed is written; the other field stays as the sheet has it.
INT_PTR on_save(HWND dialog) {
    const bool title_changed = is_modified(dialog, title_edit);
    const bool performer_changed = is_modified(dialog, performer_edit);
    if (!title_changed && !performer_changed) return 0;
    const auto* request =
        reinterpret_cast<const info_request*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!request) return 0;
    track_edit edit;
    edit.number = request->number;
    edit.sheet_offset = request->sheet_offset;
    if (title_changed) edit.title = wide_window_text(GetDlgItem(dialog, title_edit));
    if (performer_changed) edit.performer = wide_window_text(GetDlgItem(dialog, performer_edit));
    // If the update fails the dialog stays open, and the user's text is still in the fields.
    if (!update_sheet_track(request->sheet_path, edit)) return 0;
    EndDialog(dialog, 0);
    return 1;
}

}  // namespace

int WA_CDECL info_box(const char* file, HWND parent) {
    if (!file) return 0;
    // A Unicode dialog: its edits hold any text the sheet or the user gives them.
    info_request request{file, {}, -1, 0};
    const DLGTEMPLATE* dialog = dialog_template(info_dialog_resource);
    if (!dialog) return 0;
    DialogBoxIndirectParamW(input_module().hDllInstance, dialog, parent,
                            guarded<&info_dialog_proc, FALSE>, reinterpret_cast<LPARAM>(&request));
    return 0;
}

// Save closes the dialog only after a successful update, whereas OK and the close button end it
// without writing anything.
INT_PTR CALLBACK info_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            return on_init(dialog, *reinterpret_cast<info_request*>(lparam));
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case save_button:
                    return on_save(dialog);
                case IDOK:
                    EndDialog(dialog, 0);
                    return 1;
                default:
                    return 0;
            }
        case WM_CLOSE:
            EndDialog(dialog, 0);
            return 1;
        default:
            return 0;
    }
}

}  // namespace cue
