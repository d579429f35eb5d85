/*
 * Converts text by way of UTF-16, calling the system twice each time: first with no buffer to
 * learn the length, then to fill a string of that size. Lengths are passed explicitly, so no
 * terminating NUL is counted and embedded ones survive. A failed measurement gives 0 and so an
 * empty string.
 */
#include "platform/text_conversion.h"

#include <windows.h>

namespace cue {

std::wstring to_wide(const std::string& text) {
    // The system call rejects a length of 0, so empty text is answered here.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string to_narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string to_narrow(const std::u16string& text) {
    // Copies unit by unit, surrogate pairs included, as wchar_t is 16 bits wide on Windows.
    return to_narrow(std::wstring(text.begin(), text.end()));
}

std::string upper_case(std::string text) {
    if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

namespace {

std::wstring wide_of(std::string_view text, UINT code_page) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), length);
    return wide;
}

}  // namespace

// Windows has no direct conversion between two narrow code pages, so the text passes through
// UTF-16.
std::string utf8_to_ansi(std::string_view text) { return to_narrow(wide_of(text, CP_UTF8)); }

std::wstring utf8_to_wide(const std::string& text) { return wide_of(text, CP_UTF8); }

std::string wide_to_utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// On code page 1252, for instance, U+0141 may narrow to a plain L, which widens to L again and
// differs from the input, so the answer is none. Empty text gives an empty string, not none.
std::optional<std::string> to_narrow_exactly(const std::wstring& text) {
    std::string narrow = to_narrow(text);
    // Converting back catches what a default or best-fit character stood in for.
    if (to_wide(narrow) != text) return std::nullopt;
    return narrow;
}

}  // namespace cue
