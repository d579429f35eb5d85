// Loading and saving the options of section "quorvel" of the settings file through the
// private-profile functions.
#pragma once

#include "core/options.h"
#include "platform/config.h"

namespace cue {

// Reads the file and publishes what it says as the options in force.
void load_settings();
// Writes every option of the value, in the table's order.
void save_settings(const options& saved);

}  // namespace cue
