// Where the settings file lives: beside the plug-in's own library, with the library's
// last three characters replaced by "ini" (in_quorvel.dll keeps in_quorvel.ini).
#pragma once

#include <string>

namespace cue {

constexpr std::size_t settings_path_max = 260;

std::string settings_path_for(const std::string& library_path);

}  // namespace cue
