// The settings file: its path, and loading and saving the eight options of section
// "quorvel" through the private-profile functions.
#pragma once

#include <string>

namespace cue {

// Derived once by the input module's Init; empty before that.
extern std::string settings_path;

void load_settings();
void save_settings();

}  // namespace cue
