/*
 * Decodes byte strings to UTF-16 and compares the whole result, for valid and malformed input
 * alike. Malformed bytes do not stop the decoding: they become U+FFFD and the text after them is
 * kept. One table drives the parameterised test, and a separate test checks that decoding respects
 * the length of the view.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct utf8_case {
    const char* name;
    std::string_view bytes;
    std::u16string_view text;
};

using namespace std::string_view_literals;

// A sequence that began well but breaks off gives one U+FFFD (E2 82), while bytes that cannot
// begin or continue one give one each (C0 AF gives two). The literal is split before "A" because
// the hex escape would take it as a digit.
const utf8_case utf8_cases[] = {
    {"ascii_and_nul", "a\0b"sv, u"a\0b"sv},
    {"two_bytes", "\xC3\xA9"sv, u"\u00E9"sv},
    {"three_bytes", "\xE2\x82\xAC"sv, u"\u20AC"sv},
    {"four_bytes_as_a_surrogate_pair", "\xF0\x9D\x84\x9E"sv, u"\U0001D11E"sv},
    {"highest_code_point", "\xF4\x8F\xBF\xBF"sv, u"\U0010FFFF"sv},
    {"lone_continuation_bytes", "\x80\xBF"sv, u"\uFFFD\uFFFD"sv},
    {"overlong_two_bytes", "\xC0\xAF"sv, u"\uFFFD\uFFFD"sv},
    {"overlong_three_bytes", "\xE0\x80\xAF"sv, u"\uFFFD\uFFFD\uFFFD"sv},
    {"surrogate_encoded", "\xED\xA0\x80"sv, u"\uFFFD\uFFFD\uFFFD"sv},
    {"past_the_highest_code_point", "\xF4\x90\x80\x80"sv, u"\uFFFD\uFFFD\uFFFD\uFFFD"sv},
    {"bytes_never_in_utf8", "\xF5\xFE\xFF"sv, u"\uFFFD\uFFFD\uFFFD"sv},
    {"sequence_broken_by_ascii", "\xE2\x82" "A"sv, u"\uFFFD" "A"sv},
    {"sequence_broken_by_a_lead_byte", "\xF0\x9D\xC3\xA9"sv, u"\uFFFD\u00E9"sv},
    {"cut_off_at_the_end", "ok\xF0\x9D\x84"sv, u"ok\uFFFD"sv},
};

void PrintTo(const utf8_case& c, std::ostream* out) { *out << c.name; }

class utf8 : public ::testing::TestWithParam<utf8_case> {};

TEST_P(utf8, decodes_to_utf16) {
    EXPECT_EQ(cue::utf8_to_utf16(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(table, utf8, ::testing::ValuesIn(utf8_cases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(utf8_bounds, a_cut_sequence_ends_at_the_end_of_the_text) {
    // The bytes after the view would complete the euro sign.
    const char bytes[] = "a\xE2\x82\xAC";
    // The length of 3 leaves out AC.
    EXPECT_EQ(cue::utf8_to_utf16(std::string_view(bytes, 3)), u"a\uFFFD");
}

}  // namespace
