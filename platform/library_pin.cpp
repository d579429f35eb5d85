/*
 * Pins a module through GetModuleHandleExA, whose from-address flag makes it take `code` as an
 * address, not a name.
 */
#include "platform/library_pin.h"

#include <windows.h>

namespace cue {

void pin_library_holding(const void* code) {
    HMODULE library = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       static_cast<LPCSTR>(code), &library);
}

}  // namespace cue
