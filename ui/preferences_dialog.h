// The tabbed preferences dialog (init_preference_tabs and show_preferences, declared with
// the plug-in's other needs of the user interface), the only place where the user changes
// the settings: it edits a copy of the eight options on its general and FLAC pages and
// collects module choices on its file types page; OK applies and saves them all, Cancel
// and the close button drop them.
#pragma once

#include "plugin/user_interface.h"
