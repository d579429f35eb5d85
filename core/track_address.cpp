#include "core/track_address.h"

#include <climits>

#include "core/sheet_names.h"

namespace cue {

namespace {

// ASCII digits only, in both encodings: make_track_address writes no others.
template <class Char>
bool is_digit(Char c) {
    return c >= '0' && c <= '9';
}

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

// Decimal digits to the end, saturating at the 32-bit limit.
int to_int32(std::string_view digits) {
    long long value = 0;
    for (const char digit : digits) {
        value = value * 10 + (digit - '0');
        if (value > INT_MAX) value = INT_MAX;
    }
    return static_cast<int>(value);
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

address_view split_track_address_view(std::string_view name) {
    // Only a number that ends the name is a track number: a comma in a folder or in the
    // sheet's own name (C:\Live,1999.cue) leaves the name a whole sheet.
    std::size_t comma = name.size();
    while (comma > 0 && is_digit(name[comma - 1])) --comma;
    if (comma == name.size() || comma == 0 || name[comma - 1] != ',') return {name, whole_sheet};
    const int number = to_int32(name.substr(comma));
    if (number == 0) return {name, whole_sheet};
    return {name.substr(0, comma - 1), number};
}

split_address split_track_address(const std::string& name) {
    const address_view split = split_track_address_view(name);
    return {std::string(split.sheet_path), split.number};
}

}  // namespace cue
