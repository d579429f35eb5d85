// Whether a file name names a CUE sheet or a FLAC file, by its ending in any case.
#pragma once

#include <string>

namespace cue {

bool ends_in_cue(const std::string& name);
bool ends_in_cue(const std::wstring& name);
bool ends_in_flac(const std::string& name);

}  // namespace cue
