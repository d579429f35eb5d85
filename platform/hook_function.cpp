#include "platform/hook_function.h"

#include <windows.h>

#include <cstdint>

#include "core/instruction_length.h"
#include "core/trampoline_code.h"
#include "platform/code_writing.h"

namespace cue {

namespace {

std::uint32_t address_of(const void* at) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(at));
}

// Where a relative jump at `jump` of `length` bytes leads.
unsigned char* jump_destination(const unsigned char* jump, int length) {
    std::uint32_t displacement = 0;
    for (int i = 4; i >= 1; --i) displacement = displacement << 8 | jump[i];
    const std::uint32_t destination =
        address_of(jump) + static_cast<std::uint32_t>(length) + displacement;
    return reinterpret_cast<unsigned char*>(static_cast<std::uintptr_t>(destination));
}

}  // namespace

int hook_code(void* function, void* replacement, void* trampoline) {
    if (!function || !replacement || !trampoline) return 0;
    auto* target = static_cast<unsigned char*>(function);
    auto* area = static_cast<unsigned char*>(trampoline);
    if (area[0] == 0xE9) {
        const int length = instruction_length(area, 32, 32);
        if (length < 0) return 0;
        area = jump_destination(area, length);
    }
    const auto code = build_trampoline(target, address_of(target), address_of(area));
    if (!code) return 0;
    // The trampoline is complete before the function's first byte changes.
    if (!write_code(area, code->bytes.data(), code->bytes.size())) return 0;
    const auto jump = relative_jump(address_of(target), address_of(replacement));
    if (!write_code(target, jump.data(), jump.size())) return 0;
    FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
    return 1;
}

int hook_function(const char* module, const char* export_name, void* replacement,
                  void* trampoline) {
    HMODULE library = GetModuleHandleA(module);
    if (!library) return 0;
    FARPROC target = GetProcAddress(library, export_name);
    if (!target) return 0;
    return hook_code(reinterpret_cast<void*>(target), replacement, trampoline);
}

}  // namespace cue
