// Eight bytes of text at a time, in one 64-bit number: a sheet's lines are short, and a
// search a byte at a time, or a library call a line, costs more than the line's own work.
// The first byte is the lowest, as x86 loads them.
#pragma once

#include <cstdint>
#include <cstring>

namespace cue::words {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the word searches take the first byte of a word as its lowest");

using word = std::uint64_t;

constexpr word ones = 0x0101010101010101ull;
constexpr word high_bits = ones * 0x80;

inline word load(const char* p) {
    word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The high bit of every byte equal to c. Only the lowest one set is sure: a borrow can
// mark a byte above it, which no caller looks at.
inline word bytes_equal(word w, unsigned char c) {
    const word x = w ^ (ones * c);
    return (x - ones) & ~x & high_bits;
}

// The place of the byte the lowest set bit of a mask (not 0) marks: its trailing zeros
// counted by one instruction, where isolating the bit and multiplying took a chain of five.
inline unsigned first_marked(word mask) { return static_cast<unsigned>(__builtin_ctzll(mask)) / 8; }

}  // namespace cue::words
