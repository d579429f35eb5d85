/*
 * Measures one instruction by working out which byte groups follow its opcode. instruction_length
 * consumes the prefixes and settles both sizes, then opcode_length sorts the opcode into a class
 * whose fixed byte count is known. Classes with a ModRM byte go through with_modrm to
 * modrm_extra_length, and the 0F and D8 to DF opcodes go to helpers of their own. An opcode
 * outside these classes gives -1, which travels up unchanged, so a caller gets a whole length or a
 * refusal.
 */
#include "core/instruction_length.h"

namespace cue {

namespace {

// The lengths divide these sizes by 8, so an accepted size stands for an operand or address of 2
// or 4 bytes.
bool valid_size(int bits) { return bits == 16 || bits == 32; }

// Both ends belong to the range.
bool in(unsigned char byte, unsigned char first, unsigned char last) {
    return byte >= first && byte <= last;
}

int mod_of(unsigned char modrm) { return modrm >> 6; }
int reg_of(unsigned char modrm) { return (modrm >> 3) & 7; }

// Adds `fixed` to the ModRM extra length, keeping -1.
int with_modrm(const unsigned char* modrm, int address_size, int fixed) {
    // `fixed` covers the opcode, the ModRM byte itself and any immediate. For 8B 44 24 08 it is 2,
    // and the SIB byte and one-byte displacement add 2, making 4. Adding to a -1 unchecked would
    // turn a refusal into a plausible length.
    const int extra = modrm_extra_length(modrm, address_size);
    return extra < 0 ? -1 : fixed + extra;
}

// Floating-point escapes D8 to DF, by the byte after the escape.
int float_length(const unsigned char* code, int address_size) {
    // From C0 up this byte names a register form, which has nothing after it, so those cases are a
    // plain 2. Below C0 it is a ModRM byte with a memory operand and must be measured.
    const unsigned char m = code[1];
    switch (code[0]) {
    case 0xD8:
    case 0xDC:
        return with_modrm(code + 1, address_size, 2);
    case 0xD9:
        return in(m, 0xC8, 0xD0) || m == 0xE0 || m == 0xE1 || m == 0xE4 || m == 0xE5 ||
                       m >= 0xF0
                   ? 2
                   : -1;
    case 0xDA:
        return m == 0xE9 ? 2 : -1;
    case 0xDB:
        // A memory operand is measured here with mod 0 alone. DB 45 08 has mod 1, falls through to
        // the ranges, which start at C0, and gives -1.
        if (mod_of(m) == 0) return with_modrm(code + 1, address_size, 2);
        return in(m, 0xC0, 0xE4) || in(m, 0xE8, 0xF7) ? 2 : -1;
    case 0xDD:
        return in(m, 0xE0, 0xEF) ? 2 : -1;
    case 0xDE:
        return in(m, 0xC0, 0xC7) || m == 0xD9 ? 2 : -1;
    default:  // DF
        if (mod_of(m) == 0) return with_modrm(code + 1, address_size, 2);
        return in(m, 0xE8, 0xF7) ? 2 : -1;
    }
}

// Two-byte opcodes 0F xx. 0F 36 and 0F 37 (no ModRM on processors that have them) and the
// three-byte escape 0F 38 are not accepted: a wrong length would move half an instruction.
int two_byte_length(const unsigned char* code, int address_size, int operand_size) {
    // The lengths below count the 0F as well: 2 for a bare opcode, 3 with a ModRM byte, 4 with an
    // immediate byte after that.
    const unsigned char b = code[1];
    if (in(b, 0x05, 0x09) || b == 0x0B || in(b, 0x30, 0x35) || b == 0x77 || in(b, 0xA0, 0xA2) ||
        in(b, 0xA8, 0xAA) || b == 0xB9 || in(b, 0xC8, 0xCF) || b == 0xFF) {
        return 2;
    }
    if (b == 0x00 || b == 0x01 || b == 0x03 || in(b, 0x20, 0x24) || b == 0x26 || b == 0x28 ||
        b == 0x29 || b == 0x2E || in(b, 0x40, 0x4F) || b == 0x52 || b == 0x55 || b == 0x57 ||
        b == 0x5D || b == 0x6E || in(b, 0x78, 0x7E) || in(b, 0x90, 0x9F) || b == 0xA3 ||
        in(b, 0xA5, 0xA7) || b == 0xAB || in(b, 0xAD, 0xB1) || b == 0xB3 || in(b, 0xBB, 0xBD) ||
        b == 0xC0 || b == 0xC1 || b == 0xC7 || b == 0xF7) {
        return with_modrm(code + 2, address_size, 3);
    }
    if (b == 0xA4 || b == 0xAC || b == 0xBA) return with_modrm(code + 2, address_size, 4);
    // The near conditional jumps carry a displacement of the operand size: 0F 84 takes 2 + 4 = 6
    // bytes at 32 bits and 4 at 16.
    if (in(b, 0x80, 0x8F)) return 2 + operand_size / 8;
    return -1;
}

bool no_operands(unsigned char b) {
    return b == 0x06 || b == 0x07 || b == 0x0E || b == 0x16 || b == 0x17 || b == 0x1E ||
           b == 0x1F || b == 0x27 || b == 0x2F || b == 0x37 || in(b, 0x3F, 0x61) || b == 0x6E ||
           b == 0x6F || in(b, 0x90, 0x99) || in(b, 0x9B, 0x9F) || b == 0xA4 || b == 0xA5 ||
           in(b, 0xAA, 0xAF) || b == 0xC3 || b == 0xC9 || b == 0xCB || b == 0xCC || b == 0xCE ||
           b == 0xCF || b == 0xD7 || in(b, 0xEC, 0xEE) || b == 0xF1 || b == 0xF4 || b == 0xF5 ||
           in(b, 0xF8, 0xFD);
}

bool one_immediate_byte(unsigned char b) {
    return b == 0x04 || b == 0x0C || b == 0x14 || b == 0x1C || b == 0x24 || b == 0x2C ||
           b == 0x34 || b == 0x3C || b == 0x6A || in(b, 0x70, 0x7F) || b == 0xA8 ||
           in(b, 0xB0, 0xB7) || b == 0xCD || b == 0xD4 || b == 0xD5 || in(b, 0xE0, 0xE6) ||
           b == 0xEB;
}

// Includes the relative call E8 and jump E9, whose displacement is as wide as an immediate: 1 + 4
// = 5 bytes at 32 bits.
bool operand_size_immediate(unsigned char b) {
    return b == 0x05 || b == 0x0D || b == 0x15 || b == 0x1D || b == 0x25 || b == 0x2D ||
           b == 0x35 || b == 0x3D || b == 0x68 || b == 0xA9 || in(b, 0xB8, 0xBF) || b == 0xE8 ||
           b == 0xE9;
}

// The arithmetic rows 00-3B: opcodes whose low three bits are 0 to 3 take a ModRM byte.
bool modrm_only(unsigned char b) {
    return (b <= 0x3B && (b & 7) <= 3) || b == 0x62 || b == 0x63 || in(b, 0x86, 0x8F) ||
           in(b, 0xD0, 0xD3) || b == 0xFE || b == 0xFF;
}

// The instruction after any prefixes, with the sizes the prefixes left.
int opcode_length(const unsigned char* code, int address_size, int operand_size) {
    // The classes do not overlap, so a new opcode must go into just one of them. The first match
    // returns, and a second entry further down would have no effect.
    const unsigned char b = code[0];
    if (no_operands(b)) return 1;
    if (one_immediate_byte(b)) return 2;
    // RET with a stack adjustment has a 16-bit immediate whatever the operand size, and ENTER,
    // below, has that and one byte more.
    if (b == 0xC2 || b == 0xCA) return 3;
    if (b == 0xC8) return 4;
    if (operand_size_immediate(b)) return 1 + operand_size / 8;
    // These moves hold a bare memory offset, so the address size sets the length and the operand
    // size does not: A1 takes 5 bytes at 32 bits, and 3 after a 67 prefix.
    if (in(b, 0xA0, 0xA3)) return 1 + address_size / 8;
    // A far pointer is an offset of the operand size and a two-byte selector: 1 + 4 + 2 = 7 at 32
    // bits.
    if (b == 0x9A) return 3 + operand_size / 8;
    if (modrm_only(b)) return with_modrm(code + 1, address_size, 2);
    if (b == 0x6B || b == 0x80 || b == 0x83 || b == 0xC0 || b == 0xC1 || b == 0xC6) {
        return with_modrm(code + 1, address_size, 3);
    }
    if (b == 0x69 || b == 0x81 || b == 0xC7) {
        return with_modrm(code + 1, address_size, 2 + operand_size / 8);
    }
    // Here the ModRM register field picks the operation, and with 0, a TEST, an immediate follows.
    // F6 C1 01 has field 0 and takes 3 bytes; F7 C1, below, takes 2 + 4 = 6 at 32 bits.
    if (b == 0xF6) return with_modrm(code + 1, address_size, reg_of(code[1]) == 0 ? 3 : 2);
    if (b == 0xF7) {
        return with_modrm(code + 1, address_size, reg_of(code[1]) == 0 ? 2 + operand_size / 8 : 2);
    }
    if (in(b, 0xD8, 0xDF)) return float_length(code, address_size);
    if (b == 0x0F) return two_byte_length(code, address_size, operand_size);
    return -1;
}

// Segment overrides, LOCK and the repeat prefixes: each adds its own byte and leaves the sizes
// alone.
bool keeps_sizes_prefix(unsigned char b) {
    return b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65 ||
           b == 0xF0 || b == 0xF2 || b == 0xF3;
}

}  // namespace

int modrm_extra_length(const unsigned char* modrm, int address_size) {
    if (!valid_size(address_size)) return -1;
    const int mod = mod_of(modrm[0]);
    const int rm = modrm[0] & 7;
    if (address_size == 16) {
        // With 16-bit addresses this pair means a bare two-byte displacement. Otherwise mod 0, 1
        // and 2 equal the number of displacement bytes, and mod 3 is a register with none.
        if (mod == 0 && rm == 6) return 2;
        return mod == 3 ? 0 : mod;
    }
    // rm 4 announces an SIB byte, which each result here includes. With mod 0, base 5 stands for a
    // four-byte displacement in place of a register, hence 5. The byte 44 has mod 1 and rm 4: SIB
    // and one byte, 2.
    if (mod != 3 && rm == 4) {
        const int base = modrm[1] & 7;
        if (mod == 0) return base == 5 ? 5 : 1;
        return mod == 1 ? 2 : 5;
    }
    switch (mod) {
    case 0:
        // rm 5 without a displacement mode is an absolute 32-bit address.
        return rm == 5 ? 4 : 0;
    case 1:
        return 1;
    case 2:
        return 4;
    default:
        return 0;
    }
}

int instruction_length(const unsigned char* code, int address_size, int operand_size) {
    if (!valid_size(address_size) || !valid_size(operand_size)) return -1;
    int prefixes = 0;
    // Prefixes may come in any order and number. The size ones set 16 rather than toggle, so a
    // repeated one changes nothing more.
    for (;; ++prefixes) {
        const unsigned char b = code[prefixes];
        if (b == 0x66) {
            operand_size = 16;
        } else if (b == 0x67) {
            address_size = 16;
        } else if (!keeps_sizes_prefix(b)) {
            break;
        }
    }
    // 66 B8 34 12 has one prefix, which makes the immediate two bytes: 1 + (1 + 2) = 4.
    const int length = opcode_length(code + prefixes, address_size, operand_size);
    return length < 0 ? -1 : prefixes + length;
}

}  // namespace cue
