// Lengths of 32-bit x86 instructions, enough to move the first whole instructions of a
// system function's prologue elsewhere. Knows only bytes: nothing here is executed.
#pragma once

namespace cue {

// Bytes after a ModRM byte (an SIB byte and a displacement) under the address size in bits
// (16 or 32); -1 for any other size. Reads the ModRM byte and, for the 32-bit SIB forms,
// the SIB byte after it.
int modrm_extra_length(const unsigned char* modrm, int address_size);

// Length in bytes of the instruction at `code`, or -1 when it is not one the decoder
// accepts. Sizes are in bits, 32 or 16; the size prefixes lower them to 16 for the rest of
// the instruction. Reads the prefixes, the opcode, the ModRM and SIB bytes, never beyond.
int instruction_length(const unsigned char* code, int address_size, int operand_size);

}  // namespace cue
