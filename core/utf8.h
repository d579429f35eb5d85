// UTF-8 text of FLAC tags to the UTF-16 that the sheet keeps.
#pragma once

#include <string>
#include <string_view>

namespace cue {

// Every ill-formed or cut-off sequence becomes one U+FFFD (its longest valid-looking
// beginning is taken as the sequence); nothing outside `text` is looked at.
std::u16string utf8_to_utf16(std::string_view text);

}  // namespace cue
