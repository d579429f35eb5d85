/*
 * Lets the real dialog fill the caller's buffer, then rewrites that buffer in place with the
 * tracks that list_sheet_tracks gives for each chosen sheet.
 */
#include "plugin/open_dialog_expansion.h"

#include "core/selected_sheets.h"
#include "platform/trace.h"
#include "platform/trampoline_areas.h"
#include "plugin/sheet_cache.h"

namespace cue {

const decltype(&::GetOpenFileNameA) trampoline_GetOpenFileNameA =
    reinterpret_cast<decltype(&::GetOpenFileNameA)>(new_trampoline_area(4));

BOOL WINAPI hooked_GetOpenFileNameA(LPOPENFILENAMEA dialog) {
    const BOOL result = trampoline_GetOpenFileNameA(dialog);
    // After a cancel, or without a buffer, there is no selection to expand.
    if (!result || !dialog || !dialog->lpstrFile) return result;
    // No exception may leave through the WINAPI caller's frames.
    try {
        const selection_rewrite rewrite = expand_selected_sheets(
            dialog->lpstrFile, dialog->nMaxFile, dialog->nFileOffset, list_sheet_tracks);
        return rewrite == selection_rewrite::too_long ? FALSE : result;
    } catch (...) {
        // Out of memory while reading a sheet, say: the caller gets the selection as chosen.
        trace_failure("GetOpenFileNameA");
        return result;
    }
}

}  // namespace cue
