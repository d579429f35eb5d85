/*
 * Decodes UTF-8 one sequence at a time, checking each byte before it is used, and writes one or
 * two UTF-16 units or a replacement character.
 */
#include "core/utf8.h"

namespace cue {

std::u16string utf8_to_utf16(std::string_view text) {
    constexpr char16_t replacement = 0xFFFD;
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes, four bytes giving
    // two.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            continue;
        }
        // Each lead byte allows its first continuation byte only in a range that rules out
        // overlong forms, surrogates and code points past U+10FFFF.
        int more = 0;
        char32_t code = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            code = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            code = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // Reached by stray continuation bytes and by C0, C1 and F5 to FF, which begin no valid
            // sequence.
            out += replacement;
            continue;
        }
        for (; more > 0; --more) {
            if (i == text.size()) break;
            const auto next = static_cast<unsigned char>(text[i]);
            // Leaves i on the offending byte: E2 82 41 gives U+FFFD and then the letter A.
            if (next < low || next > high) break;
            code = (code << 6) | (next & 0x3F);
            ++i;
            // The narrowed range applies to the first continuation byte only.
            low = 0x80;
            high = 0xBF;
        }
        if (more > 0) {
            // The byte that broke the sequence starts the next one.
            out += replacement;
        } else if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
    }
    return out;
}

}  // namespace cue
