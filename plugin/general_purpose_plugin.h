// The library's second face toward the player, as a general purpose plug-in: at its
// initialisation it installs the function hooks and subclasses the player's windows,
// as the settings of that moment ask.
#pragma once

#include "platform/winamp_sdk.h"

namespace cue {

// The player fills hwndParent (its main window) and hDllInstance before init.
winampGeneralPurposePlugin& general_purpose_plugin();

}  // namespace cue
