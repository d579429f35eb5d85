/*
 * Decodes the start of a 32-bit x86 function and writes position-corrected copies of the
 * instructions that a jump will overwrite. The work takes two passes: the first picks whole
 * instructions and refuses those that cannot move, and the second copies or re-encodes them and
 * records the old and new offset of each. That record is what later maps a stopped thread's
 * position into the copy. Nothing here writes to the function; the results are byte buffers
 * computed from the addresses passed in.
 */
#include "core/trampoline_code.h"

#include "core/instruction_length.h"

namespace cue {

namespace {

void put_int32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::uint32_t int32_at(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Sign-extended, as the processor adds it to the address after the branch.
std::uint32_t int8_at(const unsigned char* at) {
    // The cast through int8_t makes 0xFE into 0xFFFFFFFE, so adding it modulo 2^32 steps back by
    // 2.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(*at)));
}

bool is_prefix(unsigned char b) {
    return b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65 ||
           b == 0x66 || b == 0x67 || b == 0xF0 || b == 0xF2 || b == 0xF3;
}

enum class branch { none, short_jump, short_condition, near_jump, near_call, near_condition,
                    counter };

branch branch_at(const unsigned char* code) {
    const unsigned char b = code[0];
    if (b == 0xEB) return branch::short_jump;
    if (b >= 0x70 && b <= 0x7F) return branch::short_condition;
    if (b == 0xE9) return branch::near_jump;
    if (b == 0xE8) return branch::near_call;
    // The second byte is read only after 0x0F, so a one-byte instruction is not read past its end
    // here.
    if (b == 0x0F && code[1] >= 0x80 && code[1] <= 0x8F) return branch::near_condition;
    if (b >= 0xE0 && b <= 0xE3) return branch::counter;
    return branch::none;
}

// CALL r/m32 and CALL m16:32 (FF /2 and FF /3): the only calls shorter than the jump.
bool is_indirect_call(const unsigned char* code) {
    if (code[0] != 0xFF) return false;
    // The middle three bits of the ModRM byte select the operation: FF D0 gives 2, a call through
    // eax, while FF E0 gives 4, a jump, which may move.
    const unsigned char reg = (code[1] >> 3) & 7;
    return reg == 2 || reg == 3;
}

struct instruction {
    std::size_t offset;
    std::size_t length;
};

// The whole instructions that cover the first jump_size bytes, or nothing.
std::optional<std::vector<instruction>> covered_instructions(const unsigned char* function) {
    std::vector<instruction> covered;
    std::size_t moved = 0;
    // Stops at the first instruction boundary at or past jump_size: lengths 1, 2 and 5 give 8
    // moved bytes, not 5.
    while (moved < jump_size) {
        const int length = instruction_length(function + moved, 32, 32);
        if (length < 0) return std::nullopt;
        const unsigned char* code = function + moved;
        std::size_t prefixes = 0;
        while (is_prefix(code[prefixes])) ++prefixes;
        // Classified behind its prefixes, so that a prefixed branch is refused here instead of
        // being copied later as an ordinary instruction with a stale displacement.
        const branch kind = branch_at(code + prefixes);
        if (kind == branch::counter || (kind != branch::none && prefixes > 0)) {
            return std::nullopt;
        }
        if (is_indirect_call(code + prefixes) &&
            moved + static_cast<std::size_t>(length) < jump_size) {
            return std::nullopt;
        }
        covered.push_back({moved, static_cast<std::size_t>(length)});
        moved += static_cast<std::size_t>(length);
    }
    return covered;
}

}  // namespace

std::array<unsigned char, jump_size> relative_jump(std::uint32_t at, std::uint32_t destination) {
    // Unsigned wraparound makes backward jumps work too. From 0x1000 to 0x2000 the displacement is
    // 0x2000 - 0x1005 = 0xFFB, stored low byte first as FB 0F 00 00.
    const std::uint32_t displacement = destination - (at + jump_size);
    return {0xE9, static_cast<unsigned char>(displacement),
            static_cast<unsigned char>(displacement >> 8),
            static_cast<unsigned char>(displacement >> 16),
            static_cast<unsigned char>(displacement >> 24)};
}

std::array<unsigned char, trampoline_size> placeholder_body(std::uint16_t argument_bytes) {
    std::array<unsigned char, trampoline_size> body;
    // The bytes between the frame setup and the tail stay NOPs, so execution slides through to the
    // return.
    body.fill(0x90);
    body[0] = 0x55;  // push ebp
    body[1] = 0x8B;  // mov ebp, esp
    body[2] = 0xEC;
    const std::size_t tail = trampoline_size - 6;
    body[tail] = 0x33;  // xor eax, eax
    body[tail + 1] = 0xC0;
    body[tail + 2] = 0x5D;  // pop ebp
    body[tail + 3] = 0xC2;  // ret argument_bytes
    body[tail + 4] = static_cast<unsigned char>(argument_bytes);
    body[tail + 5] = static_cast<unsigned char>(argument_bytes >> 8);
    return body;
}

std::optional<trampoline_code> build_trampoline(const unsigned char* function,
                                                std::uint32_t function_address,
                                                std::uint32_t trampoline_address) {
    const auto covered = covered_instructions(function);
    if (!covered) return std::nullopt;
    trampoline_code result;
    // The list has at least one entry, because the loop that fills it starts below jump_size.
    result.moved = covered->back().offset + covered->back().length;

    std::vector<unsigned char>& out = result.bytes;
    for (const instruction& moved : *covered) {
        result.instructions.push_back({moved.offset, out.size()});
        const unsigned char* code = function + moved.offset;
        // No prefixes need skipping here, since covered_instructions has already refused branches
        // that carry one.
        const branch kind = branch_at(code);
        if (kind == branch::none) {
            out.insert(out.end(), code, code + moved.length);
            continue;
        }
        const bool short_form = kind == branch::short_jump || kind == branch::short_condition;
        const std::uint32_t displacement =
            short_form ? int8_at(code + moved.length - 1) : int32_at(code + moved.length - 4);
        // For 74 10 at offset 3 of a function at 0x1000, the destination is 0x1000 + 5 + 0x10 =
        // 0x1015.
        const std::uint32_t destination =
            function_address + static_cast<std::uint32_t>(moved.offset + moved.length) +
            displacement;
        // One unsigned comparison tests both bounds, as a destination below the function wraps to
        // a large value. A branch to the function's very first byte is refused as well.
        if (destination - function_address < result.moved) return std::nullopt;

        switch (kind) {
        case branch::short_jump:
            out.push_back(0xE9);
            break;
        case branch::short_condition:
            out.push_back(0x0F);
            // The low four bits hold the condition and are the same in both forms: 74 becomes 0F
            // 84.
            out.push_back(static_cast<unsigned char>(0x80 | (code[0] & 0x0F)));
            break;
        case branch::near_condition:
            out.push_back(0x0F);
            out.push_back(code[1]);
            break;
        default:  // near_jump, near_call
            out.push_back(code[0]);
            break;
        }
        // The displacement counts from the instruction's end, so its four bytes, not yet written,
        // are added to the size.
        const std::uint32_t end = trampoline_address + static_cast<std::uint32_t>(out.size() + 4);
        put_int32(out, destination - end);
    }
    // Checked once all instructions are widened, with room kept for the jump back.
    if (out.size() + jump_size > trampoline_size) return std::nullopt;
    const auto back = relative_jump(trampoline_address + static_cast<std::uint32_t>(out.size()),
                                    function_address + static_cast<std::uint32_t>(result.moved));
    out.insert(out.end(), back.begin(), back.end());
    return result;
}

std::optional<std::size_t> trampoline_offset(const trampoline_code& code,
                                             std::size_t function_offset) {
    // Only exact starts match, so the offset just past the moved bytes gives nothing: that
    // instruction still runs in the function.
    for (const moved_instruction& moved : code.instructions) {
        if (moved.function_offset == function_offset) return moved.trampoline_offset;
    }
    return std::nullopt;
}

}  // namespace cue
