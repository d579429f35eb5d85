// Whether a file name names a CUE sheet or a FLAC file, by its ending in any case.
#pragma once

#include <string>
#include <string_view>

namespace cue {

bool ends_in_cue(std::string_view name);
bool ends_in_cue(std::wstring_view name);
bool ends_in_flac(std::string_view name);
bool ends_in_flac(std::wstring_view name);

// A sheet path that names a FLAC file with an embedded sheet: longer than ".flac" and
// ending in it.
bool is_flac_sheet_path(const std::string& sheet_path);

}  // namespace cue
