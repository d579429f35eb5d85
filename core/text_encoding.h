// How a sheet's bytes are to be read: UTF-8 when they begin with its byte order mark, or
// when they are valid UTF-8 with at least one multi-byte sequence; otherwise the ANSI
// code page, as sheets were written before.
#pragma once

#include <cstddef>
#include <string_view>

namespace cue {

struct sheet_encoding {
    bool utf8 = false;
    bool byte_order_mark = false;  // three bytes EF BB BF at the start
};

sheet_encoding detect_sheet_encoding(std::string_view text);

// The bytes of the byte order mark the text begins with: 3 or 0. Unlike the detection
// above, it reads no more than those.
std::size_t byte_order_mark_size(std::string_view text);

}  // namespace cue
