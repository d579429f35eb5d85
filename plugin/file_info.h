// The title and length the player shows for a playlist entry.
#pragma once

#include "platform/winamp_sdk.h"

namespace cue {

// file: a track or whole-sheet address, or null/empty for the playing track. title holds
// GETFILEINFO_TITLE_LENGTH characters. Outputs are written only when supplied and found.
void WA_CDECL get_file_info(const char* file, char* title, int* length_in_ms);

}  // namespace cue
