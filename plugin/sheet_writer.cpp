#include "plugin/sheet_writer.h"

#include <windows.h>

#include "core/cue_reader.h"
#include "core/sheet_track_lines.h"
#include "core/text_encoding.h"
#include "platform/file_bytes.h"
#include "platform/file_replacement.h"
#include "platform/text_conversion.h"
#include "platform/user_message.h"
#include "plugin/message_ids.h"
#include "plugin/sheet_cache.h"

namespace cue {

namespace {

bool is_writable(const std::optional<std::wstring>& value) {
    return !value || value->find_first_of(std::wstring(L"\"\r\n\0", 4)) == std::wstring::npos;
}

// The values in UTF-8, or in the ANSI code page; none when that cannot hold them.
std::optional<track_value_edit> encoded(const track_edit& edit, bool utf8) {
    track_value_edit out;
    out.sheet_offset = edit.sheet_offset;
    out.number = edit.number;
    const auto encode = [utf8](const std::wstring& text) -> std::optional<std::string> {
        if (utf8) return wide_to_utf8(text);
        return to_narrow_exactly(text);
    };
    if (edit.title && !(out.title = encode(*edit.title))) return std::nullopt;
    if (edit.performer && !(out.performer = encode(*edit.performer))) return std::nullopt;
    return out;
}

// The sheet with the edited values left empty: whether every other byte is ASCII, so that
// the sheet reads alike as UTF-8.
edited_sheet without_values(const std::string& bytes, const track_edit& edit) {
    track_value_edit blank;
    blank.sheet_offset = edit.sheet_offset;
    blank.number = edit.number;
    if (edit.title) blank.title.emplace();
    if (edit.performer) blank.performer.emplace();
    return sheet_with_track_values(bytes, blank);
}

bool is_ascii(const std::string& bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The sheet in its own encoding with the new values. An ANSI sheet takes them in the code
// page, unless it cannot hold them or their bytes would make the whole sheet read as
// UTF-8 next time; then a sheet that is ASCII otherwise takes them in UTF-8, read back as
// typed, and any other is refused.
std::optional<edited_sheet> edit_in_encoding(const std::string& bytes, const track_edit& edit) {
    if (detect_sheet_encoding(bytes).utf8) {
        return sheet_with_track_values(bytes, *encoded(edit, true));
    }
    if (const auto ansi = encoded(edit, false)) {
        edited_sheet edited = sheet_with_track_values(bytes, *ansi);
        if (edited.result != edited_sheet::outcome::edited ||
            !detect_sheet_encoding(edited.bytes).utf8) {
            return edited;
        }
    }
    // A refusal of the edit itself is told as such, not as a matter of the code page.
    const edited_sheet skeleton = without_values(bytes, edit);
    if (skeleton.result != edited_sheet::outcome::edited) return skeleton;
    if (!is_ascii(skeleton.bytes)) return std::nullopt;
    return sheet_with_track_values(bytes, *encoded(edit, true));
}

// The sheet's bytes as they are now, with the edit; false, the user told why, when the
// sheet cannot be read or edited.
bool edited_sheet_bytes(const std::string& sheet_path, const track_edit& edit,
                        std::string& out) {
    std::string bytes;
    if (read_file_bytes(sheet_path, max_sheet_bytes, bytes) != file_read::read) {
        show_message(nullptr, IDS_OPEN_FAILED, MB_OK, {sheet_path});
        return false;
    }
    const std::optional<edited_sheet> edited = edit_in_encoding(bytes, edit);
    if (!edited) {
        show_message(nullptr, IDS_NOT_IN_CODE_PAGE, MB_OK);
        return false;
    }
    switch (edited->result) {
        case edited_sheet::outcome::no_such_track:
            show_message(nullptr, IDS_TRACK_NOT_FOUND, MB_OK);
            return false;
        case edited_sheet::outcome::not_readable_back:
            show_message(nullptr, IDS_NOT_READ_BACK, MB_OK, {sheet_path});
            return false;
        case edited_sheet::outcome::edited:
            break;
    }
    out = edited->bytes;
    return true;
}

}  // namespace

bool update_sheet_track(const std::string& sheet_path, const track_edit& edit) {
    if (!is_writable(edit.title) || !is_writable(edit.performer)) {
        show_message(nullptr, IDS_QUOTE_IN_TEXT, MB_OK);
        return false;
    }
    std::string bytes;
    if (!edited_sheet_bytes(sheet_path, edit, bytes)) return false;
    while (!replace_file_contents(sheet_path, bytes)) {
        if (show_message(nullptr, IDS_WRITE_FAILED, MB_RETRYCANCEL) != IDRETRY) return false;
        // Whoever held the sheet may have written it meanwhile: the edit goes into the
        // sheet as it is now, not over it.
        if (!edited_sheet_bytes(sheet_path, edit, bytes)) return false;
    }
    forget_sheet(sheet_path);
    return true;
}

}  // namespace cue
