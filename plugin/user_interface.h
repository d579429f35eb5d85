// What the plug-in asks of its user interface, which lives in the layer above and
// defines these: the plug-in's records point at them without knowing the dialogs.
#pragma once

#include "platform/winamp_sdk.h"

namespace cue {

// Prepares the preferences dialog's tabs; called once by the input module's Init, after
// the options are loaded.
void init_preference_tabs();

// The preferences dialog, modal over `parent`; returns when it ends.
void show_preferences(HWND parent);

// The information box for a track or whole-sheet address, modal over `parent`; always 0.
int WA_CDECL info_box(const char* file, HWND parent);

}  // namespace cue
