// The code of a trampoline: the whole instructions that a five-byte jump at a function's
// start overwrites, moved to the trampoline's address, then a jump back to the first
// instruction that stays. Pure byte logic over the function's code and two addresses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace cue {

constexpr std::size_t trampoline_size = 84;
constexpr std::size_t jump_size = 5;

// E9 and the displacement from the end of the jump at `at` to `destination`.
std::array<unsigned char, jump_size> relative_jump(std::uint32_t at, std::uint32_t destination);

// What a trampoline holds before its hook is installed: a function that returns 0 and
// removes `argument_bytes` from the stack.
std::array<unsigned char, trampoline_size> placeholder_body(std::uint16_t argument_bytes);

// Where one moved instruction starts, in the function and in the trampoline.
struct moved_instruction {
    std::size_t function_offset;
    std::size_t trampoline_offset;
};

struct trampoline_code {
    std::size_t moved = 0;             // bytes of the function that the jump covers
    std::vector<unsigned char> bytes;  // the trampoline's new start, at most trampoline_size
    std::vector<moved_instruction> instructions;  // in the function's order
};

// The trampoline for the function whose code is read at `function` and runs at
// `function_address`, for a trampoline at `trampoline_address`. Relative jumps and calls
// among the moved instructions are re-aimed from the new address, short forms widened to
// 32-bit displacements. Nothing when an instruction is not accepted by the length decoder,
// is a LOOP or JCXZ (no wide form), a relative branch with a prefix, a branch into the
// moved bytes themselves (they are overwritten), or an indirect call that ends inside the
// jump (a thread still in the callee would return into the jump's bytes), or when the
// code outgrows the trampoline.
std::optional<trampoline_code> build_trampoline(const unsigned char* function,
                                                std::uint32_t function_address,
                                                std::uint32_t trampoline_address);

// Where a thread that stopped `function_offset` bytes into the function goes on once the
// jump is written: the offset of the same instruction in the trampoline. Nothing for an
// offset inside a moved instruction (a thread that stands there cannot be moved) or for
// one outside the moved bytes.
std::optional<std::size_t> trampoline_offset(const trampoline_code& code,
                                             std::size_t function_offset);

}  // namespace cue
