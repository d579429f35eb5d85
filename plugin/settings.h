// Loading and saving the eight options of section "quorvel" of the settings file through
// the private-profile functions.
#pragma once

#include "platform/config.h"

namespace cue {

void load_settings();
void save_settings();

}  // namespace cue
