#include "platform/ui_language.h"

#include "platform/own_library.h"

namespace cue {

namespace {

const LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
const LANGID russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
// RT_STRING and RT_DIALOG, in their wide form whatever the build's character set.
const wchar_t* const string_table = MAKEINTRESOURCEW(6);
const wchar_t* const dialog = MAKEINTRESOURCEW(5);

LANGID chosen_language() {
    static const LANGID chosen =
        PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN ? russian : english;
    return chosen;
}

// The bytes of a resource in exactly this language, none when it has no such version.
const void* resource_in(const wchar_t* type, const wchar_t* name, LANGID language,
                        DWORD* size = nullptr) {
    HMODULE library = own_library();
    HRSRC found = FindResourceExW(library, type, name, language);
    HGLOBAL loaded = found ? LoadResource(library, found) : nullptr;
    if (!loaded) return nullptr;
    if (size) *size = SizeofResource(library, found);
    return LockResource(loaded);
}

// A string table resource holds sixteen texts, each a count of UTF-16 units and the
// units; an absent text has the count 0.
std::wstring text_in(unsigned id, LANGID language) {
    DWORD size = 0;
    const auto* units = static_cast<const wchar_t*>(
        resource_in(string_table, MAKEINTRESOURCEW(id / 16 + 1), language, &size));
    if (!units) return {};
    const wchar_t* end = units + size / sizeof(wchar_t);
    for (unsigned i = 0; i < id % 16; ++i) {
        if (units >= end) return {};
        units += 1 + *units;
    }
    if (units >= end) return {};
    const std::size_t length = *units;
    if (units + 1 + length > end) return {};
    return std::wstring(units + 1, length);
}

}  // namespace

bool russian_user_interface() { return chosen_language() == russian; }

std::wstring ui_text(unsigned id) {
    std::wstring text = text_in(id, chosen_language());
    if (text.empty() && chosen_language() != english) text = text_in(id, english);
    return text;
}

const DLGTEMPLATE* dialog_template(int resource) {
    const void* found = resource_in(dialog, MAKEINTRESOURCEW(resource), chosen_language());
    if (!found) found = resource_in(dialog, MAKEINTRESOURCEW(resource), english);
    return static_cast<const DLGTEMPLATE*>(found);
}

}  // namespace cue
