// The x86 length decoder, row by row of its three tables, and the prologues it meets.
#include "core/instruction_length.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;
using byte_ranges = std::initializer_list<std::pair<int, int>>;

// Both ends of a range are included. The counter is an int because a range may end at 0xFF, which
// an unsigned char could never step past. Being a set, the result hides a byte listed twice within
// one call.
std::set<int> bytes_in(byte_ranges ranges) {
    std::set<int> result;
    for (const auto& range : ranges) {
        for (int b = range.first; b <= range.second; ++b) result.insert(b);
    }
    return result;
}

// The instruction followed by bytes that would change the length if they were read.
int length_of(bytes code, int address_size = 32, int operand_size = 32) {
    // The padding also stands in for operand bytes a case leaves out: {0xB8} alone is measured as
    // 5, its four immediate bytes being padding. It keeps the decoder's reads inside the vector as
    // well.
    code.resize(code.size() + 16, 0x04);
    return cue::instruction_length(code.data(), address_size, operand_size);
}

struct modrm_case {
    int address_size;
    bytes modrm;  // with the SIB byte where one follows
    // Bytes that follow the ModRM byte, SIB and displacement together, without the ModRM byte
    // itself; -1 where the address size is neither 16 nor 32.
    int extra;
};

// Under 16 bits, 06 is mod 0 with rm 6, a bare two-byte displacement, while 46 has mod 1 and takes
// one byte. Under 32 bits, 84 25 gives 1 for the SIB byte plus 4 for the displacement, 5 in all;
// 44 25 gives 1 + 1, since base 5 is special under mod 0 alone.
const modrm_case modrm_cases[] = {
    {16, {0x06}, 2}, {16, {0x00}, 0}, {16, {0x07}, 0}, {16, {0x46}, 1}, {16, {0x86}, 2},
    {16, {0x44}, 1}, {16, {0xC6}, 0}, {16, {0xFF}, 0},
    {32, {0x04, 0x25}, 5},  // SIB, base 5 under mod 0: a 32-bit displacement
    {32, {0x04, 0x24}, 1}, {32, {0x44, 0x25}, 2}, {32, {0x84, 0x25}, 5}, {32, {0x84, 0x00}, 5},
    {32, {0xC4}, 0},  // mod 3 has no SIB byte
    {32, {0x05}, 4}, {32, {0x00}, 0}, {32, {0x45}, 1}, {32, {0x85}, 4}, {32, {0xC5}, 0},
    {32, {0x06}, 0},
    {8, {0x00}, -1}, {64, {0x00}, -1}, {0, {0x06}, -1},
};

TEST(modrm_extra_length, follows_mod_rm_and_the_sib_base) {
    for (const modrm_case& c : modrm_cases) {
        bytes modrm = c.modrm;
        // Gives rows that list ModRM alone a byte to read where a SIB byte would stand, so the
        // look-ahead stays inside the vector.
        modrm.push_back(0x00);
        EXPECT_EQ(cue::modrm_extra_length(modrm.data(), c.address_size), c.extra)
            << "ModRM " << std::hex << int(c.modrm[0]) << " address size " << std::dec
            << c.address_size;
    }
}

// One row of the first table: every first byte of the row, the bytes after it, the length.
struct one_byte_row {
    const char* row;
    byte_ranges first_bytes;
    bytes after;
    // Counts the first byte too. With ModRM 80 that makes 1 + 1 + 4 = 6, one more for an immediate
    // byte, or 10 with a four-byte immediate; -1 means the decoder refuses the instruction.
    int length;
};

// ModRM 80: mod 2, reg 0, rm 0, so E is 4; ModRM 90 is the same with reg 2.
const one_byte_row one_byte_rows[] = {
    {"no operand bytes",
     {{0x06, 0x07}, {0x0E, 0x0E}, {0x16, 0x17}, {0x1E, 0x1F}, {0x27, 0x27}, {0x2F, 0x2F},
      {0x37, 0x37}, {0x3F, 0x61}, {0x6E, 0x6F}, {0x90, 0x99}, {0x9B, 0x9F}, {0xA4, 0xA5},
      {0xAA, 0xAF}, {0xC3, 0xC3}, {0xC9, 0xC9}, {0xCB, 0xCC}, {0xCE, 0xCF}, {0xD7, 0xD7},
      {0xEC, 0xEE}, {0xF1, 0xF1}, {0xF4, 0xF5}, {0xF8, 0xFD}},
     {},
     1},
    {"one immediate or displacement byte",
     {{0x04, 0x04}, {0x0C, 0x0C}, {0x14, 0x14}, {0x1C, 0x1C}, {0x24, 0x24}, {0x2C, 0x2C},
      {0x34, 0x34}, {0x3C, 0x3C}, {0x6A, 0x6A}, {0x70, 0x7F}, {0xA8, 0xA8}, {0xB0, 0xB7},
      {0xCD, 0xCD}, {0xD4, 0xD5}, {0xE0, 0xE6}, {0xEB, 0xEB}},
     {0x80},
     2},
    {"two-byte immediate", {{0xC2, 0xC2}, {0xCA, 0xCA}}, {0x80, 0x80}, 3},
    {"two-byte and one-byte immediates", {{0xC8, 0xC8}}, {0x80, 0x80, 0x80}, 4},
    {"immediate of operand size",
     {{0x05, 0x05}, {0x0D, 0x0D}, {0x15, 0x15}, {0x1D, 0x1D}, {0x25, 0x25}, {0x2D, 0x2D},
      {0x35, 0x35}, {0x3D, 0x3D}, {0x68, 0x68}, {0xA9, 0xA9}, {0xB8, 0xBF}, {0xE8, 0xE9}},
     {0x80, 0x80, 0x80, 0x80},
     5},
    {"offset of address size", {{0xA0, 0xA3}}, {0x80, 0x80, 0x80, 0x80}, 5},
    {"far pointer", {{0x9A, 0x9A}}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, 7},
    {"ModRM",
     {{0x00, 0x03}, {0x08, 0x0B}, {0x10, 0x13}, {0x18, 0x1B}, {0x20, 0x23}, {0x28, 0x2B},
      {0x30, 0x33}, {0x38, 0x3B}, {0x62, 0x63}, {0x86, 0x8F}, {0xD0, 0xD3}, {0xFE, 0xFF}},
     {0x80},
     6},
    {"ModRM and one immediate byte",
     {{0x6B, 0x6B}, {0x80, 0x80}, {0x83, 0x83}, {0xC0, 0xC1}, {0xC6, 0xC6}},
     {0x80},
     7},
    {"ModRM and immediate of operand size", {{0x69, 0x69}, {0x81, 0x81}, {0xC7, 0xC7}}, {0x80},
     10},
    {"not accepted",
     {{0x6C, 0x6D}, {0x82, 0x82}, {0x84, 0x85}, {0xA6, 0xA7}, {0xC4, 0xC5}, {0xD6, 0xD6},
      {0xE7, 0xE7}, {0xEA, 0xEA}, {0xEF, 0xEF}},
     {0x80},
     -1},
};

// Runs at the default 32-bit sizes, so a first byte put in the wrong row shows up as a wrong
// length, with the row's name and the byte in the message.
TEST(instruction_length, every_first_byte_of_each_row) {
    for (const one_byte_row& row : one_byte_rows) {
        for (int first : bytes_in(row.first_bytes)) {
            bytes code{static_cast<unsigned char>(first)};
            code.insert(code.end(), row.after.begin(), row.after.end());
            EXPECT_EQ(length_of(code), row.length) << row.row << ": " << std::hex << first;
        }
    }
}

// Checks the test's own table, not the decoder: a multiset keeps repeats, so a count of 0 is a
// byte nobody covers and a count of 2 is a byte claimed by two rows. A byte moved between rows has
// to leave its old one.
TEST(instruction_length, the_tables_leave_no_first_byte_out) {
    std::multiset<int> seen;
    for (const one_byte_row& row : one_byte_rows) {
        for (int first : bytes_in(row.first_bytes)) seen.insert(first);
    }
    // Prefixes, the F6/F7 groups, the escapes: their own tests below.
    for (int first : bytes_in({{0x26, 0x26}, {0x2E, 0x2E}, {0x36, 0x36}, {0x3E, 0x3E},
                               {0x64, 0x67}, {0xF0, 0xF0}, {0xF2, 0xF3}, {0xF6, 0xF7},
                               {0xD8, 0xDF}, {0x0F, 0x0F}})) {
        seen.insert(first);
    }
    for (int b = 0; b < 256; ++b) EXPECT_EQ(seen.count(b), 1u) << std::hex << b;
}

// Reg is bits 3 to 5 of the ModRM byte: C1 has reg 0 and D1 has reg 2, so F6 C1 takes an immediate
// byte and F6 D1 none. F7 80 adds up to 1 + 1 + 4 + 4 = 10, and prefix 66 shrinks the immediate of
// F7 C1 to two bytes, giving 1 + 1 + 1 + 2 = 5.
TEST(instruction_length, f6_and_f7_carry_an_immediate_for_reg_0_only) {
    EXPECT_EQ(length_of({0xF6, 0xC1, 0x01}), 3);
    EXPECT_EQ(length_of({0xF6, 0xD1}), 2);
    EXPECT_EQ(length_of({0xF6, 0x80}), 7);
    EXPECT_EQ(length_of({0xF6, 0xB8}), 6);  // reg 7
    EXPECT_EQ(length_of({0xF7, 0xC1}), 6);
    EXPECT_EQ(length_of({0xF7, 0x80}), 10);
    EXPECT_EQ(length_of({0xF7, 0x98}), 6);  // reg 3
    EXPECT_EQ(length_of({0x66, 0xF7, 0xC1}), 5);
}

struct prefixed_case {
    bytes code;
    int length;
};

// Lengths include the prefixes. 66 81 80 is 1 + 1 + 1, a displacement of 4 and an immediate of 2,
// so 9. With 66 67 C7 06 both sizes drop: 2 + 1 + 1 + 2 + 2 = 8. A refused opcode stays refused
// behind a prefix.
const prefixed_case prefixed_cases[] = {
    // Segment, lock and repeat prefixes keep both sizes.
    {{0x26, 0xB8}, 6}, {{0x2E, 0xA1}, 6}, {{0x36, 0x8B, 0x80}, 7}, {{0x3E, 0xB8}, 6},
    {{0x64, 0xA1}, 6}, {{0x65, 0x8B, 0x80}, 7}, {{0xF0, 0x81, 0x80}, 11},
    {{0xF2, 0xAE}, 2}, {{0xF3, 0xA5}, 2}, {{0x64, 0x26, 0xB8}, 7},
    // 66 lowers the operand size only.
    {{0x66, 0xB8}, 4}, {{0x66, 0x81, 0x80}, 9}, {{0x66, 0xA1}, 6}, {{0x66, 0x9A}, 6},
    {{0x66, 0x0F, 0x80}, 5}, {{0x66, 0x8B, 0x80}, 7}, {{0x66, 0x84, 0xC0}, -1},
    // 67 lowers the address size only.
    {{0x67, 0xA1}, 4}, {{0x67, 0x8B, 0x06}, 5}, {{0x67, 0x8B, 0x80}, 5},
    {{0x67, 0x8B, 0x44}, 4}, {{0x67, 0xB8}, 6}, {{0x67, 0x0F, 0xAF, 0x06}, 6},
    {{0x66, 0x67, 0xC7, 0x06}, 8}, {{0x2E, 0xEA}, -1},
};

TEST(instruction_length, prefixes_count_and_lower_the_sizes) {
    for (const prefixed_case& c : prefixed_cases) {
        // The message prints the first two bytes, so a row needs at least two.
        EXPECT_EQ(length_of(c.code), c.length)
            << std::hex << int(c.code[0]) << " " << int(c.code[1]);
    }
}

// The sizes passed in are the starting point that prefixes then lower: A1 with 16-bit addresses is
// 1 + 2 = 3. A size other than 16 or 32 is refused even for 90, which has no operand that depends
// on it.
TEST(instruction_length, sizes_handed_in_are_taken) {
    EXPECT_EQ(length_of({0xB8}, 32, 16), 3);
    EXPECT_EQ(length_of({0xA1}, 16, 32), 3);
    EXPECT_EQ(length_of({0x8B, 0x06}, 16, 32), 4);
    EXPECT_EQ(length_of({0x66, 0xB8}, 32, 16), 4) << "a prefix on 16 stays 16";
    EXPECT_EQ(length_of({0x90}, 8, 32), -1);
    EXPECT_EQ(length_of({0x90}, 32, 64), -1);
}

// The floating-point escapes, every second byte m: SIB byte 00 after m where one follows.
bool float_accepted(int escape, int m) {
    const int mod = m >> 6;
    switch (escape) {
    case 0xD8:
    case 0xDC:
        return true;
    case 0xD9:
        return bytes_in({{0xC8, 0xD0}, {0xE0, 0xE1}, {0xE4, 0xE5}, {0xF0, 0xFF}}).count(m) > 0;
    case 0xDA:
        return m == 0xE9;
    case 0xDB:
        return mod == 0 || bytes_in({{0xC0, 0xE4}, {0xE8, 0xF7}}).count(m) > 0;
    case 0xDD:
        return m >= 0xE0 && m <= 0xEF;
    case 0xDE:
        return (m >= 0xC0 && m <= 0xC7) || m == 0xD9;
    // The caller loops from D8 to DF, so DF is the one escape that lands here.
    default:
        return mod == 0 || (m >= 0xE8 && m <= 0xF7);
    }
}

TEST(instruction_length, floating_point_escapes_by_their_second_byte) {
    for (int escape = 0xD8; escape <= 0xDF; ++escape) {
        for (int m = 0; m < 256; ++m) {
            const bytes code{static_cast<unsigned char>(escape), static_cast<unsigned char>(m),
                             0x00};
            // Acceptance is tested first below, so DB and DF with mod 1 or 2 end as -1 although
            // this is true for them.
            const bool memory = (escape == 0xD8 || escape == 0xDC || escape == 0xDB ||
                                 escape == 0xDF) && (m >> 6) != 3;
            // The 2 covers the escape and m. The rest is taken from modrm_extra_length, which has
            // its own test above: D8 04 00 has a SIB byte without displacement, so 2 + 1 = 3, and
            // D8 05 is 2 + 4 = 6. A fault in that function would not show here.
            const int expected = !float_accepted(escape, m) ? -1
                                 : memory ? 2 + cue::modrm_extra_length(code.data() + 1, 32)
                                          : 2;
            EXPECT_EQ(length_of(code), expected) << std::hex << escape << " " << m;
        }
    }
    EXPECT_EQ(length_of({0xD9, 0x05}), -1) << "D9 with memory operands is not accepted";
    EXPECT_EQ(length_of({0xDD, 0x05}), -1);
    EXPECT_EQ(length_of({0xDC, 0x05}), 6);
    EXPECT_EQ(length_of({0x67, 0xD8, 0x06}), 5);
}

// The three sets and the range 80 to 8F do not overlap, so the order of the ifs below does not
// matter. A second byte found in none of them keeps -1, which makes this a full list of what is
// accepted after 0F.
TEST(instruction_length, two_byte_opcodes_by_their_second_byte) {
    const std::set<int> plain = bytes_in({{0x05, 0x09}, {0x0B, 0x0B}, {0x30, 0x35},
                                          {0x77, 0x77}, {0xA0, 0xA2}, {0xA8, 0xAA},
                                          {0xB9, 0xB9}, {0xC8, 0xCF}, {0xFF, 0xFF}});
    const std::set<int> with_modrm = bytes_in(
        {{0x00, 0x01}, {0x03, 0x03}, {0x20, 0x24}, {0x26, 0x26}, {0x28, 0x29}, {0x2E, 0x2E},
         {0x40, 0x4F}, {0x52, 0x52}, {0x55, 0x55}, {0x57, 0x57}, {0x5D, 0x5D}, {0x6E, 0x6E},
         {0x78, 0x7E}, {0x90, 0x9F}, {0xA3, 0xA3}, {0xA5, 0xA7}, {0xAB, 0xAB}, {0xAD, 0xB1},
         {0xB3, 0xB3}, {0xBB, 0xBD}, {0xC0, 0xC1}, {0xC7, 0xC7}, {0xF7, 0xF7}});
    const std::set<int> modrm_and_byte = bytes_in({{0xA4, 0xA4}, {0xAC, 0xAC}, {0xBA, 0xBA}});
    for (int second = 0; second < 256; ++second) {
        // ModRM 80 after the opcode: E2 is 4, and the second byte itself is never ModRM.
        const bytes code{0x0F, static_cast<unsigned char>(second), 0x80};
        int expected = -1;
        if (plain.count(second)) expected = 2;
        if (with_modrm.count(second)) expected = 7;
        if (modrm_and_byte.count(second)) expected = 8;
        // Here the 80 after the opcode is no ModRM byte but the first of four displacement bytes,
        // so the length is 2 + 4 = 6.
        if (second >= 0x80 && second <= 0x8F) expected = 6;
        EXPECT_EQ(length_of(code), expected) << "0F " << std::hex << second;
    }
}

TEST(instruction_length, three_byte_escape_and_its_neighbours_are_not_accepted) {
    EXPECT_EQ(length_of({0x0F, 0x36, 0xC0}), -1);
    EXPECT_EQ(length_of({0x0F, 0x37}), -1);
    EXPECT_EQ(length_of({0x0F, 0x38, 0x00, 0xC0}), -1);
}

struct prologue_case {
    const char* what;
    bytes code;
    // Must add up to the size of code, and no partial sum may pass it, because the test starts the
    // next instruction at that offset.
    std::vector<int> lengths;  // of the instructions one after another
};

// Real byte sequences, checked as a run: 8B FF, 55, 8B EC splits into 2 + 1 + 2 = 5 bytes. In 8B
// 44 24 04 the opcode, ModRM, SIB and displacement take one byte each, giving 4.
const prologue_case prologue_cases[] = {
    {"hot-patch prologue", {0x8B, 0xFF, 0x55, 0x8B, 0xEC}, {2, 1, 2}},
    {"indirect jump", {0xFF, 0x25, 0x10, 0x20, 0x30, 0x40}, {6}},
    {"push imm8, push imm32", {0x6A, 0x0C, 0x68, 0x10, 0x20, 0x30, 0x40}, {2, 5}},
    {"fs offset", {0x64, 0xA1, 0x18, 0x00, 0x00, 0x00}, {6}},
    {"SIB with an 8-bit displacement", {0x8B, 0x44, 0x24, 0x04}, {4}},
    {"SIB with base 5 under mod 0", {0x8B, 0x04, 0x25, 0x10, 0x20, 0x30, 0x40}, {7}},
    {"comdlg32 prologue", {0x55, 0x89, 0xE5, 0x53, 0x83, 0xE4, 0xF0}, {1, 2, 1, 3}},
    {"sub esp", {0x81, 0xEC, 0xC0, 0x00, 0x00, 0x00}, {6}},
};

TEST(instruction_length, prologues_split_into_whole_instructions) {
    for (const prologue_case& c : prologue_cases) {
        std::size_t at = 0;
        for (int expected : c.lengths) {
            const bytes rest(c.code.begin() + static_cast<std::ptrdiff_t>(at), c.code.end());
            EXPECT_EQ(length_of(rest), expected) << c.what << " at " << at;
            // Steps by the expected length, not the decoded one, so one wrong answer does not
            // shift the instructions checked after it.
            at += static_cast<std::size_t>(expected);
        }
        // Guards the row itself: a length left out of the list would otherwise leave the tail of
        // the code unchecked.
        EXPECT_EQ(at, c.code.size()) << c.what;
    }
}

}  // namespace
