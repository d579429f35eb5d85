#include "core/text_encoding.h"

#include "core/byte_words.h"

namespace cue {

namespace {

using byte = unsigned char;

words::word word_at(const byte* p) { return words::load(reinterpret_cast<const char*>(p)); }

// Of the 32 bytes at p, as four loads of eight bytes: copied into an array first, the loads
// waited on the copy's wider stores.
bool any_high_bit(const byte* p) {
    return ((word_at(p) | word_at(p + 8) | word_at(p + 16) | word_at(p + 24)) &
            words::high_bits) != 0;
}

// The first byte from p on with its high bit set, or end. Sheets are mostly ASCII: 32 bytes
// at a time, the last 32 of the text (from begin) taken at once where they overlap bytes
// already passed, so that a run to the end costs no byte-by-byte tail.
const byte* first_non_ascii(const byte* begin, const byte* p, const byte* end) {
    while (end - p >= 32 && !any_high_bit(p)) p += 32;
    if (p == end) return end;
    if (end - p < 32 && end - begin >= 32 && !any_high_bit(end - 32)) return end;
    while (p != end && *p < 0x80) ++p;
    return p;
}

// Valid UTF-8 in the strict sense: no overlong forms, no surrogates, nothing past U+10FFFF.
// multi_byte tells whether any sequence was longer than one byte.
bool is_valid_utf8(std::string_view text, std::size_t from, bool& multi_byte) {
    const auto* begin = reinterpret_cast<const byte*>(text.data());
    const auto* p = begin + from;
    const auto* end = begin + text.size();
    multi_byte = false;
    while (p < end) {
        p = first_non_ascii(begin, p, end);
        if (p == end) break;
        const unsigned char lead = *p;
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - p < length) return false;
        if (p[1] < low || p[1] > high) return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        }
        multi_byte = true;
        p += length;
    }
    return true;
}

}  // namespace

sheet_encoding detect_sheet_encoding(std::string_view text) {
    sheet_encoding encoding;
    if (byte_order_mark_size(text) != 0) {
        encoding.utf8 = true;
        encoding.byte_order_mark = true;
        return encoding;
    }
    bool multi_byte = false;
    encoding.utf8 = is_valid_utf8(text, 0, multi_byte) && multi_byte;
    return encoding;
}

std::size_t byte_order_mark_size(std::string_view text) {
    // Byte by byte: a library compare is a call for three bytes, made for every sheet.
    const bool marked =
        text.size() >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF';
    return marked ? 3 : 0;
}

}  // namespace cue
