// The input module record that the player fetches through winampGetInModule2, and the
// entry points that do not belong to playback.
#pragma once

#include "platform/winamp_sdk.h"
#include "quorvel_version.h"

namespace cue {

constexpr const char* plugin_description = "Quorvel v" QUORVEL_VERSION_TEXT;

In_Module& input_module();

void WA_CDECL show_about(HWND parent);
// The configuration entry of the input and the output module.
void WA_CDECL configure(HWND parent);

}  // namespace cue
