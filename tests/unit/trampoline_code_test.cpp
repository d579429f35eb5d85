// The code moved into a trampoline, worked out for functions and trampolines at fixed
// addresses: whole instructions, re-aimed branches, the jump back, and the refusals.
#include "core/trampoline_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// The cases' bytes live in vectors elsewhere. These addresses only feed the displacement
// arithmetic, so the expected bytes are the same on every run.
constexpr std::uint32_t function_at = 0x10000000;
constexpr std::uint32_t trampoline_at = 0x20000000;

// The four displacement bytes of a branch that ends at `end` and leads to `destination`.
bytes rel32(std::uint32_t end, std::uint32_t destination) {
    // Unsigned subtraction wraps, which gives a backward branch its two's complement displacement:
    // from 0x20000005 to 0x10000005 is 0xF0000000, stored as 00 00 00 F0.
    const std::uint32_t d = destination - end;
    return {static_cast<unsigned char>(d), static_cast<unsigned char>(d >> 8),
            static_cast<unsigned char>(d >> 16), static_cast<unsigned char>(d >> 24)};
}

bytes join(std::initializer_list<bytes> parts) {
    bytes all;
    for (const bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The jump back at trampoline offset `at` to function offset `moved`.
bytes jump_back(std::uint32_t at, std::uint32_t moved) {
    // A displacement counts from the end of its branch, hence the 5 for the opcode and its four
    // bytes. With both offsets 5, the jump ends at 0x2000000A and leads to 0x10000005: 0xEFFFFFFB.
    return join({{0xE9}, rel32(trampoline_at + at + 5, function_at + moved)});
}

struct relocation_case {
    const char* what;
    bytes function;  // followed by int3 padding
    // Function bytes taken over: whole instructions until at least the five bytes of a near jump
    // are covered. A push of 2 bytes and one of 5 make 7. The jump back leads to this offset.
    std::size_t moved;
    bytes trampoline;
};

// Short branches grow because eight bits cannot span the distance to the function: EB becomes E9
// with four bytes (2 to 5), and a condition 7x becomes 0F 8x (2 to 6). Later bytes shift by the
// growth. In the short jump case the target is 2 + 4 = 6 in the function, the three int3 bytes
// land at 5 to 7, and the jump back starts at 8 while still leading to offset 5.
const relocation_case relocation_cases[] = {
    {"hot-patch prologue",
     {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x5D, 0xFF, 0x25},
     5,
     join({{0x8B, 0xFF, 0x55, 0x8B, 0xEC}, jump_back(5, 5)})},
    {"indirect jump", {0xFF, 0x25, 0x10, 0x20, 0x30, 0x40}, 6,
     join({{0xFF, 0x25, 0x10, 0x20, 0x30, 0x40}, jump_back(6, 6)})},
    {"push imm8, push imm32", {0x6A, 0x0C, 0x68, 0x10, 0x20, 0x30, 0x40}, 7,
     join({{0x6A, 0x0C, 0x68, 0x10, 0x20, 0x30, 0x40}, jump_back(7, 7)})},
    {"comdlg32 prologue", {0x55, 0x89, 0xE5, 0x53, 0x83, 0xE4, 0xF0}, 7,
     join({{0x55, 0x89, 0xE5, 0x53, 0x83, 0xE4, 0xF0}, jump_back(7, 7)})},
    {"short jump widened",
     {0xEB, 0x04, 0xCC, 0xCC, 0xCC},
     5,
     join({{0xE9}, rel32(trampoline_at + 5, function_at + 6), {0xCC, 0xCC, 0xCC},
           jump_back(8, 5)})},
    {"short jump backwards",
     {0x90, 0x90, 0xEB, 0xF0},
     4 + 1,
     join({{0x90, 0x90, 0xE9}, rel32(trampoline_at + 7, function_at + 4 - 16), {0xCC},
           jump_back(8, 5)})},
    {"short condition widened",
     {0x31, 0xC0, 0x74, 0x04, 0xCC},
     5,
     join({{0x31, 0xC0, 0x0F, 0x84}, rel32(trampoline_at + 8, function_at + 8), {0xCC},
           jump_back(9, 5)})},
    {"every short condition keeps its condition",
     {0x7F, 0x10, 0x7A, 0x20, 0x90},
     5,
     join({{0x0F, 0x8F}, rel32(trampoline_at + 6, function_at + 0x12), {0x0F, 0x8A},
           rel32(trampoline_at + 12, function_at + 0x24), {0x90}, jump_back(13, 5)})},
    {"near call", join({{0xE8}, rel32(function_at + 5, function_at + 0x40)}), 5,
     join({{0xE8}, rel32(trampoline_at + 5, function_at + 0x40), jump_back(5, 5)})},
    {"near jump", join({{0xE9}, rel32(function_at + 5, function_at - 0x1000)}), 5,
     join({{0xE9}, rel32(trampoline_at + 5, function_at - 0x1000), jump_back(5, 5)})},
    {"near condition", join({{0x31, 0xC0, 0x0F, 0x85}, rel32(function_at + 8, function_at + 0x30)}),
     8, join({{0x31, 0xC0, 0x0F, 0x85}, rel32(trampoline_at + 8, function_at + 0x30),
              jump_back(8, 8)})},
    {"jump to the first byte that stays", join({{0xE9}, rel32(function_at + 5, function_at + 5)}),
     5, join({{0xE9}, rel32(trampoline_at + 5, function_at + 5), jump_back(5, 5)})},
};

TEST(build_trampoline, moves_whole_instructions_and_re_aims_branches) {
    for (const relocation_case& c : relocation_cases) {
        bytes function = c.function;
        // Some cases are shorter than what is moved or leave their last instruction open, so the
        // decoder reads on into this padding. The backward jump has four bytes, and the first int3
        // here becomes its fifth moved byte.
        function.resize(function.size() + 16, 0xCC);
        const auto code = cue::build_trampoline(function.data(), function_at, trampoline_at);
        ASSERT_TRUE(code) << c.what;
        EXPECT_EQ(code->moved, c.moved) << c.what;
        EXPECT_EQ(code->bytes, c.trampoline) << c.what;
    }
}

struct refusal_case {
    const char* what;
    bytes function;
};

// The LOOP family and JECXZ have only an 8-bit displacement, so they cannot be widened like the
// other short branches. JECXZ starts at offset 4 and ends at 6, yet counts as moved because it
// starts within the first five bytes. EB 01 leads to 2 + 1 = 3 and EB FB to 5 - 5 = 0, both inside
// the moved bytes. FF D0 ends at 2, so its return address lies among the five bytes of the jump.
const refusal_case refusal_cases[] = {
    {"not accepted by the decoder", {0x84, 0xC0, 0x55, 0x8B, 0xEC}},
    {"not accepted after the first instruction", {0x55, 0x8B, 0xEC, 0x84, 0xC0}},
    {"LOOPNE", {0xE0, 0x10, 0x90, 0x90, 0x90}},
    {"LOOPE", {0x90, 0xE1, 0x10, 0x90, 0x90}},
    {"LOOP", {0x90, 0x90, 0xE2, 0x10, 0x90}},
    {"JECXZ", {0x90, 0x90, 0x90, 0x90, 0xE3, 0x10}},
    {"branch with a hint prefix", {0x2E, 0x74, 0x10, 0x90, 0x90}},
    {"16-bit jump", {0x66, 0xE9, 0x10, 0x00, 0x90}},
    {"branch into the moved bytes", {0xEB, 0x01, 0x90, 0x90, 0x90}},
    {"branch to the function's start", {0x90, 0x90, 0x90, 0xEB, 0xFB}},
    {"indirect call that returns inside the jump", {0xFF, 0xD0, 0x90, 0x90, 0x90}},
    {"far indirect call that returns inside the jump", {0x3E, 0xFF, 0x18, 0x90, 0x90}},
};

TEST(build_trampoline, refuses_what_cannot_be_moved) {
    for (const refusal_case& c : refusal_cases) {
        bytes function = c.function;
        // Nops decode as plain one-byte instructions, so a refusal comes from the case's own bytes
        // and not from what follows them.
        function.resize(function.size() + 16, 0x90);
        EXPECT_FALSE(cue::build_trampoline(function.data(), function_at, trampoline_at))
            << c.what;
    }
}

// The return address is what counts, not where the call starts: the first call ends at offset 5,
// the second starts at 2 and ends at 8. Both return past the five bytes.
TEST(build_trampoline, an_indirect_call_may_end_where_the_jump_ends_or_later) {
    for (const bytes& function : {bytes{0x90, 0x90, 0x90, 0xFF, 0xD0},
                                  bytes{0x90, 0x90, 0xFF, 0x15, 0x10, 0x20, 0x30, 0x40}}) {
        bytes padded = function;
        padded.resize(padded.size() + 16, 0xCC);
        const auto code = cue::build_trampoline(padded.data(), function_at, trampoline_at);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->moved, function.size());
    }
}

// Function offsets of the instructions that start in the moved bytes, and where each is
// found in the trampoline; every other offset has no place there.
struct offset_map_case {
    const char* what;
    bytes function;
    std::vector<std::pair<std::size_t, std::size_t>> starts;
};

// A widened branch shifts only the instructions after it. Two conditions add 4 bytes each, so
// offset 2 is found at 6 and offset 4 at 12, while the first branch itself stays at 0.
const offset_map_case offset_map_cases[] = {
    {"hot-patch prologue", {0x8B, 0xFF, 0x55, 0x8B, 0xEC}, {{0, 0}, {2, 2}, {3, 3}}},
    {"push imm8, push imm32", {0x6A, 0x0C, 0x68, 0x10, 0x20, 0x30, 0x40}, {{0, 0}, {2, 2}}},
    {"nops past the jump", {0x90, 0x90, 0x90, 0x90, 0x90}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    {"instruction that starts in the jump and ends past it",
     {0x90, 0x90, 0x90, 0x90, 0x8B, 0x44, 0x24, 0x04},
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    {"short jump widened", {0xEB, 0x04, 0xCC, 0xCC, 0xCC}, {{0, 0}, {2, 5}, {3, 6}, {4, 7}}},
    {"short conditions widened",
     {0x7F, 0x10, 0x7A, 0x20, 0x90},
     {{0, 0}, {2, 6}, {4, 12}}},
    {"near branches keep their length",
     join({{0x31, 0xC0, 0x0F, 0x85}, rel32(function_at + 8, function_at + 0x30)}),
     {{0, 0}, {2, 2}}},
};

TEST(trampoline_offset, maps_every_moved_instruction_and_nothing_else) {
    for (const offset_map_case& c : offset_map_cases) {
        bytes function = c.function;
        function.resize(function.size() + 16, 0xCC);
        const auto code = cue::build_trampoline(function.data(), function_at, trampoline_at);
        ASSERT_TRUE(code) << c.what;
        // Runs three offsets past the moved bytes, so the first byte that stays in the function
        // must have no place either, although the jump back sits at the matching spot in the
        // trampoline.
        for (std::size_t offset = 0; offset < code->moved + 3; ++offset) {
            // Stays empty for an offset inside an instruction, such as 1 and 4 in the hot-patch
            // prologue.
            std::optional<std::size_t> expected;
            for (const auto& [from, to] : c.starts) {
                if (from == offset) expected = to;
            }
            EXPECT_EQ(cue::trampoline_offset(*code, offset), expected)
                << c.what << ", offset " << offset;
        }
    }
}

// One instruction of prefixes and a nop, then the jump back.
bytes prefixed_nop(std::size_t prefixes) {
    bytes function(prefixes, 0x3E);
    // The first of these nops completes the prefixed instruction, which is therefore one byte
    // longer than the number of prefixes. The others are padding.
    function.resize(function.size() + 16, 0x90);
    return function;
}

// 78 prefixes, the nop and the five-byte jump back make 84 bytes, the full size. One more prefix
// makes 85 and must be refused. No processor runs an instruction this long; it just reaches the
// exact length.
TEST(build_trampoline, fills_the_trampoline_to_its_last_byte_and_no_further) {
    const bytes fits = prefixed_nop(78);
    const auto code = cue::build_trampoline(fits.data(), function_at, trampoline_at);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->bytes.size(), cue::trampoline_size);
    const bytes too_long = prefixed_nop(79);
    EXPECT_FALSE(cue::build_trampoline(too_long.data(), function_at, trampoline_at));
}

TEST(relative_jump, measures_from_the_end_of_the_jump) {
    // 0x2000 - 0x1005 = 0x0FFB, lowest byte first.
    EXPECT_EQ(cue::relative_jump(0x1000, 0x2000),
              (std::array<unsigned char, 5>{0xE9, 0xFB, 0x0F, 0x00, 0x00}));
    EXPECT_EQ(cue::relative_jump(0x2000, 0x1000),
              (std::array<unsigned char, 5>{0xE9, 0xFB, 0xEF, 0xFF, 0xFF}));
    // The jump ends at 0xFFFFFFF5, and the distance wraps past the top of the address space: 0x10
    // - 0xFFFFFFF5 = 0x1B.
    EXPECT_EQ(cue::relative_jump(0xFFFFFFF0, 0x10),
              (std::array<unsigned char, 5>{0xE9, 0x1B, 0x00, 0x00, 0x00}));
}

// The body is 84 bytes: a frame setup of 3, nops up to offset 78, then xor eax, eax, pop ebp and a
// ret that drops the given number of argument bytes.
TEST(placeholder_body, returns_0_and_removes_the_arguments) {
    const auto body = cue::placeholder_body(28);
    const bytes start(body.begin(), body.begin() + 3);
    EXPECT_EQ(start, (bytes{0x55, 0x8B, 0xEC}));
    for (std::size_t i = 3; i < 78; ++i) EXPECT_EQ(body[i], 0x90) << i;
    const bytes end(body.begin() + 78, body.end());
    EXPECT_EQ(end, (bytes{0x33, 0xC0, 0x5D, 0xC2, 28, 0}));
    // The argument size is a 16-bit operand, low byte first, so its high byte is the last of the
    // body. A size of 28 leaves that byte 0 and could not show it missing.
    EXPECT_EQ(cue::placeholder_body(0x0104)[83], 0x01);
}

}  // namespace
