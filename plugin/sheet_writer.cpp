#include "plugin/sheet_writer.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "core/sheet_track_lines.h"
#include "core/text_encoding.h"
#include "platform/file_replacement.h"
#include "platform/text_conversion.h"
#include "platform/user_message.h"
#include "plugin/message_ids.h"
#include "plugin/sheet_cache.h"

namespace cue {

bool update_sheet_track(const std::string& sheet_path, const std::string& title,
                        const std::string& performer, int n) {
    std::ifstream in(sheet_path, std::ios::binary);
    if (!in) {
        show_message(nullptr, IDS_OPEN_FAILED, MB_OK, {sheet_path});
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    // A UTF-8 sheet stays UTF-8, with its byte order mark if it had one; the dialog's
    // texts are in the ANSI code page.
    const sheet_encoding encoding = detect_sheet_encoding(text);
    const std::string mark = encoding.byte_order_mark ? text.substr(0, 3) : std::string();
    const auto lines =
        encoding.utf8
            ? lines_with_track_values(text.substr(mark.size()), ansi_to_utf8(title),
                                      ansi_to_utf8(performer), n)
            : lines_with_track_values(text, title, performer, n);
    if (!lines) {
        show_message(nullptr, IDS_TRACK_NOT_FOUND, MB_OK);
        return false;
    }
    std::string bytes = mark;
    for (const std::string& line : *lines) bytes += line + "\r\n";
    while (!replace_file_contents(sheet_path, bytes)) {
        if (show_message(nullptr, IDS_WRITE_FAILED, MB_RETRYCANCEL) != IDRETRY) return false;
    }
    forget_sheet(sheet_path);
    return true;
}

}  // namespace cue
