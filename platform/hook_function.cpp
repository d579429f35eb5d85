#include "platform/hook_function.h"

#include <windows.h>

#include <cstdint>

#include "core/instruction_length.h"
#include "core/trampoline_code.h"
#include "platform/code_writing.h"
#include "platform/library_pin.h"
#include "platform/suspended_threads.h"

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

// Whether every held thread can go on once the jump is in: none stands inside the
// trampoline bytes about to be written, and none inside a moved instruction.
bool threads_can_go_on(const suspended_threads& threads, const trampoline_code& code,
                       std::uint32_t function, std::uint32_t trampoline) {
    for (std::size_t i = 0; i < threads.count(); ++i) {
        const std::uint32_t at = threads.instruction_pointer(i);
        if (at - trampoline < code.bytes.size()) return false;
        const std::uint32_t offset = at - function;
        if (offset == 0 || offset >= code.moved) continue;
        if (!trampoline_offset(code, offset)) return false;
    }
    return true;
}

// A thread that has begun the moved instructions finishes them in the trampoline; one at
// the function's first byte stays there and takes the jump. A thread in the trampoline is
// right whether or not the jump follows. False when a thread cannot be moved.
bool move_threads(suspended_threads& threads, const trampoline_code& code,
                  std::uint32_t function, std::uint32_t trampoline) {
    for (std::size_t i = 0; i < threads.count(); ++i) {
        const std::uint32_t offset = threads.instruction_pointer(i) - function;
        if (offset == 0 || offset >= code.moved) continue;
        const auto moved_to = trampoline_offset(code, offset);
        if (!moved_to || !threads.move(i, trampoline + static_cast<std::uint32_t>(*moved_to))) {
            return false;
        }
    }
    return true;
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
    const auto jump = relative_jump(address_of(target), address_of(replacement));
    // The replacement's library must outlive the jump; pinning takes the loader lock, which
    // a suspended thread may hold, so it comes first.
    pin_library_holding(replacement);

    // No other thread runs while the bytes change, and none resumes inside them.
    suspended_threads threads;
    if (!threads.all_held()) return 0;
    if (!threads_can_go_on(threads, *code, address_of(target), address_of(area))) return 0;
    // The trampoline is complete before any thread is sent there and before the
    // function's first byte changes.
    if (!write_code(area, code->bytes.data(), code->bytes.size())) return 0;
    FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
    if (!move_threads(threads, *code, address_of(target), address_of(area))) return 0;
    const bool written = write_code(target, jump.data(), jump.size());
    FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
    return written ? 1 : 0;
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
