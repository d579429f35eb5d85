// Track addresses: a sheet path, a comma and a track number (C:\Music\Album.cue,3).
// The sheet path alone is a whole-sheet address.
#pragma once

#include <string>
#include <string_view>

namespace cue {

constexpr int whole_sheet = -1;

// The input module's IsOurFile, and the test the file-function hooks make before they
// touch a name. Sheet paths end in ".cue", or in ".flac" when flac_sheets is true (the
// option unpack_flac_files); the number is ASCII digits in both encodings.
bool is_track_address(const char* name, bool flac_sheets);
bool is_track_address(const wchar_t* name, bool flac_sheets);

std::string make_track_address(const std::string& sheet_path, int number);

struct split_address {
    std::string sheet_path;
    int number;  // whole_sheet when the name carries no usable number
};

// Never fails: a name that ends in a comma and ASCII digits splits there, the number
// clamped to 32 bits; any other name, and a number of 0, is a whole-sheet address.
split_address split_track_address(const std::string& name);

// The same split as a view into the name, for the calls a playlist makes per entry: the
// name must outlive it.
struct address_view {
    std::string_view sheet_path;
    int number;
};
address_view split_track_address_view(std::string_view name);

}  // namespace cue
