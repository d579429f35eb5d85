// The tabbed preferences dialog, the only place where the user changes the settings: it
// edits a copy of the eight options on its general and FLAC pages and collects module
// choices on its file types page; OK applies and saves them all, Cancel and the close
// button drop them.
#pragma once

#include <windows.h>

namespace cue {

// Prepares the three tabs; called once by the input module's Init, after the options
// are loaded.
void init_preference_tabs();

// Runs the dialog modally over `parent` and returns when it ends.
void show_preferences(HWND parent);

}  // namespace cue
