/*
 * Looks up a text by id, widens the ANSI fields, puts them in place of the placeholders and shows
 * the result in a message box.
 */
#include "platform/user_message.h"

#include <string>
#include <vector>

#include "platform/text_conversion.h"
#include "platform/trace.h"
#include "platform/ui_language.h"

namespace cue {

namespace {

std::wstring filled(const wchar_t* text, std::size_t length,
                    const std::vector<std::wstring>& fields) {
    std::wstring result;
    result.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const wchar_t next = i + 1 < length ? text[i + 1] : L'\0';
        // With one field, "%1" becomes fields[0] and "%2" vanishes; "%0" or a final % is copied as
        // it stands, and "%12" is field 1 followed by a 2.
        if (text[i] == L'%' && next >= L'1' && next <= L'9') {
            const std::size_t field = static_cast<std::size_t>(next - L'1');
            if (field < fields.size()) result += fields[field];
            // Steps over the digit. Inserted text is not scanned again, so a % within a field
            // stays literal.
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

}  // namespace

int show_message(HWND owner, unsigned id, UINT buttons,
                 std::initializer_list<std::string> fields) {
    const std::wstring text = ui_text(id);
    if (text.empty()) {
        trace("a message is missing from the string table");
        return 0;
    }
    std::vector<std::wstring> wide_fields;
    for (const std::string& field : fields) wide_fields.push_back(to_wide(field));
    const std::wstring message = filled(text.data(), text.size(), wide_fields);
    return MessageBoxW(owner, message.c_str(), L"Quorvel", buttons);
}

}  // namespace cue
