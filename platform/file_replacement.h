// Replacing a file's contents so that a failure never leaves it half written: the new
// bytes go to a temporary file in the same folder, which then takes the file's place in
// one step, with the file's attributes (hidden, system...).
#pragma once

#include <string>

namespace cue {

// Replaces the contents of an existing file, which must be writable. True when the file
// now holds exactly `bytes`; on false it is as it was and the temporary file is gone.
bool replace_file_contents(const std::string& path, const std::string& bytes);

}  // namespace cue
