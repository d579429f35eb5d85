#include "ui/info_dialog.h"

#include <optional>
#include <string>

#include "core/cue_reader.h"
#include "core/sheet_names.h"
#include "core/track_address.h"
#include "core/track_lines.h"
#include "platform/file_bytes.h"
#include "platform/guarded.h"
#include "platform/text_conversion.h"
#include "platform/window_text.h"
#include "plugin/plugin_shell.h"
#include "plugin/sheet_cache.h"
#include "plugin/sheet_writer.h"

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

const wchar_t cue_caption[] = L"Информация CUE файла";
const wchar_t flac_caption[] = L"Информация FLAC файла";

// What one opening of the dialog works on; it lives in info_box while the dialog runs.
struct info_request {
    const char* file;
    std::string sheet_path;
    int number = -1;
    std::size_t sheet_offset = 0;  // of the track shown, for Save
};

void set_caption(HWND dialog, const wchar_t* caption) { SetWindowTextW(dialog, caption); }

void set_text(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextA(dialog, id, text.c_str());
}

// The texts of a track exactly as its sheet has them, which the ANSI texts of the track
// model may have lost.
struct exact_texts {
    std::wstring title;
    std::wstring performer;
    std::wstring album;
};

std::optional<exact_texts> read_exact_texts(const std::string& sheet_path, const track& shown) {
    std::string bytes;
    if (read_file_bytes(sheet_path, max_sheet_bytes, bytes) != file_read::read) {
        return std::nullopt;
    }
    const parsed_sheet sheet = parse_sheet(bytes, sheet_path);
    const auto wide = [&sheet](const std::string& text) {
        return sheet.utf8 ? utf8_to_wide(text) : to_wide(text);
    };
    for (const parsed_track& parsed : sheet.tracks) {
        const track& t = parsed.record;
        if (t.sheet_offset != shown.sheet_offset || t.number != shown.number) continue;
        const std::string& performer = t.performer.empty() ? t.album_performer : t.performer;
        return exact_texts{wide(t.title), wide(performer), wide(t.album)};
    }
    return std::nullopt;
}

// The list scrolls sideways as far as its widest line reaches.
void fill_track_list(HWND dialog, const std::vector<std::string>& lines) {
    HWND list = GetDlgItem(dialog, track_list_box);
    HDC context = GetDC(list);
    LONG widest = 0;
    for (const std::string& line : lines) {
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        SIZE extent = {};
        GetTextExtentPoint32A(context, line.c_str(), static_cast<int>(line.size()), &extent);
        if (extent.cx > widest) widest = extent.cx;
    }
    const int extent = MulDiv(widest, 72, GetDeviceCaps(context, LOGPIXELSX));
    SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);
    ReleaseDC(list, context);
}

// False when the sheet has no tracks: only its path and the number are shown.
bool show_cue_sheet(HWND dialog, info_request& request) {
    set_caption(dialog, cue_caption);
    const auto tracks = sheet_tracks(request.sheet_path);
    if (!tracks || tracks->empty()) return false;
    set_text(dialog, album_edit, tracks->begin()->second.album);
    const auto chosen = tracks->find(request.number);
    if (chosen != tracks->end()) {
        const track& t = chosen->second;
        request.sheet_offset = t.sheet_offset;
        if (const auto exact = read_exact_texts(request.sheet_path, t)) {
            SetDlgItemTextW(dialog, title_edit, exact->title.c_str());
            SetDlgItemTextW(dialog, performer_edit, exact->performer.c_str());
            SetDlgItemTextW(dialog, album_edit, exact->album.c_str());
        } else {
            set_text(dialog, title_edit, t.title);
            set_text(dialog, performer_edit, t.performer);
        }
        set_text(dialog, position_edit, format_mm_ss(start_ms(t)));
        set_text(dialog, length_edit, format_mm_ss(length_ms(t)));
    }
    const track_list list = list_tracks(*tracks);
    fill_track_list(dialog, list.lines);
    set_text(dialog, audio_edit, list.audio_file);
    SendDlgItemMessageA(dialog, title_edit, EM_SETMODIFY, FALSE, 0);
    SendDlgItemMessageA(dialog, performer_edit, EM_SETMODIFY, FALSE, 0);
    return true;
}

// False when the FLAC file has no such track. Its sheet is not ours to rewrite.
bool show_flac_sheet(HWND dialog, const std::string& sheet_path, int n) {
    track chosen;
    chosen.number = n;
    if (!find_track(sheet_path, chosen)) return false;
    set_text(dialog, audio_edit, sheet_path);
    SendDlgItemMessageA(dialog, title_edit, EM_SETREADONLY, TRUE, 0);
    SendDlgItemMessageA(dialog, performer_edit, EM_SETREADONLY, TRUE, 0);
    EnableWindow(GetDlgItem(dialog, save_button), FALSE);
    set_text(dialog, position_edit, format_mm_ss(start_ms(chosen)));
    set_text(dialog, length_edit, format_mm_ss(length_ms(chosen)));
    set_text(dialog, album_edit, chosen.album);
    set_text(dialog, performer_edit, chosen.performer);
    set_text(dialog, title_edit, chosen.title);
    return true;
}

void centre_in_work_area(HWND dialog) {
    RECT work = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame = {};
    GetWindowRect(dialog, &frame);
    const int x = work.left + (work.right - work.left) / 2 - (frame.right - frame.left) / 2;
    const int y = work.top + (work.bottom - work.top) / 2 - (frame.bottom - frame.top) / 2;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

INT_PTR on_init(HWND dialog, info_request& request) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&request));
    set_text(dialog, sheet_edit, request.file);
    set_caption(dialog, flac_caption);
    const split_address address = split_track_address(request.file);
    request.sheet_path = address.sheet_path;
    request.number = address.number;
    set_text(dialog, sheet_edit, address.sheet_path);
    SetDlgItemInt(dialog, number_edit, static_cast<UINT>(address.number), TRUE);
    const bool shown = is_flac_sheet_path(address.sheet_path)
                           ? show_flac_sheet(dialog, address.sheet_path, address.number)
                           : show_cue_sheet(dialog, request);
    if (!shown) return 0;
    centre_in_work_area(dialog);
    return 1;
}

bool is_modified(HWND dialog, int id) {
    return SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0) != 0;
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
    if (!update_sheet_track(request->sheet_path, edit)) return 0;
    EndDialog(dialog, 0);
    return 1;
}

}  // namespace

int WA_CDECL info_box(const char* file, HWND parent) {
    if (!file) return 0;
    // A Unicode dialog: its edits hold any text the sheet or the user gives them.
    info_request request{file, {}, -1, 0};
    DialogBoxParamW(input_module().hDllInstance, MAKEINTRESOURCEW(info_dialog_resource), parent,
                    guarded<&info_dialog_proc, FALSE>, reinterpret_cast<LPARAM>(&request));
    return 0;
}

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
