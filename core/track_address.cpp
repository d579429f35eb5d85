#include "core/track_address.h"

#include <climits>
#include <cwctype>

#include "core/sheet_names.h"

namespace cue {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_digit(wchar_t c) { return (c >= L'0' && c <= L'9') || std::iswdigit(c); }

template <class Char>
bool is_track_address_of(const Char* name, bool flac_sheets) {
    if (!name) return false;
    std::size_t end = 0;
    while (name[end]) ++end;
    std::size_t comma = end;
    while (comma > 0 && is_digit(name[comma - 1])) --comma;
    if (comma == 0 || name[comma - 1] != ',') return false;
    const std::basic_string_view<Char> sheet(name, comma - 1);  // before the comma
    if (ends_in_cue(sheet)) return true;
    return flac_sheets && ends_in_flac(sheet);
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal conversion with the C library's rules, saturating at the 32-bit limits.
int to_int32(const char* text) {
    while (is_space(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; is_digit(*text); ++text) {
        value = value * 10 + (*text - '0');
        if (value > limit) value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

bool is_track_address(const char* name, bool flac_sheets) {
    return is_track_address_of(name, flac_sheets);
}
bool is_track_address(const wchar_t* name, bool flac_sheets) {
    return is_track_address_of(name, flac_sheets);
}

std::string make_track_address(const std::string& sheet_path, int number) {
    return sheet_path + "," + std::to_string(number);
}

split_address split_track_address(const std::string& name) {
    const std::size_t comma = name.rfind(',');
    if (comma == std::string::npos) return {name, whole_sheet};
    const int number = to_int32(name.c_str() + comma + 1);
    if (number == 0) return {name, whole_sheet};
    return {name.substr(0, comma), number};
}

}  // namespace cue
