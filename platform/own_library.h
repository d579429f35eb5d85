// The library this code belongs to (in_quorvel.dll): the handle the player gave the input
// module, once its Init has passed it on, or else the module that holds this code.
#pragma once

#include <windows.h>

#include <string>

namespace cue {

HMODULE own_library();
// Called by the input module's Init, on the player's main thread, before any other use.
void set_own_library(HMODULE library);

// The folder of the library's file, ending with '\'; empty when it cannot be told.
std::string own_library_folder();

}  // namespace cue
