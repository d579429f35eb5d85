/*
 * Pairs each replacement function with its trampoline and passes both to hook_function, one system
 * export at a time, through a shared helper that reports a failure by the export's name.
 */
#include "plugin/hook_installers.h"

#include <windows.h>

#include "platform/hook_function.h"
#include "platform/user_message.h"
#include "plugin/file_redirection.h"
#include "plugin/message_ids.h"
#include "plugin/open_dialog_expansion.h"

namespace cue {

namespace {

template <class Function>
void* code_of(Function function) {
    // A function pointer does not convert to void* implicitly, hence the cast.
    return reinterpret_cast<void*>(function);
}

void install(const char* module, const char* export_name, void* replacement,
             void* trampoline) {
    if (!hook_function(module, export_name, replacement, trampoline)) {
        show_message(nullptr, IDS_HOOK_FAILED, MB_OK, {export_name});
    }
}

}  // namespace

void install_file_hooks() {
    // The trampoline pointers get their values during the library's static initialisation, so this
    // must run after it.
    install("kernel32.dll", "CreateFileA", code_of(&hooked_CreateFileA),
            code_of(trampoline_CreateFileA));
    install("kernel32.dll", "CreateFileW", code_of(&hooked_CreateFileW),
            code_of(trampoline_CreateFileW));
    install("kernel32.dll", "GetFileAttributesA", code_of(&hooked_GetFileAttributesA),
            code_of(trampoline_GetFileAttributesA));
    install("kernel32.dll", "GetFileAttributesW", code_of(&hooked_GetFileAttributesW),
            code_of(trampoline_GetFileAttributesW));
}

void install_open_dialog_hook() {
    // Only the ANSI export is hooked here, GetOpenFileNameW is not.
    install("comdlg32.dll", "GetOpenFileNameA", code_of(&hooked_GetOpenFileNameA),
            code_of(trampoline_GetOpenFileNameA));
}

}  // namespace cue
