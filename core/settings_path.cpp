/*
 * Builds the settings path by text alone, touching no file.
 */
#include "core/settings_path.h"

namespace cue {

std::string settings_path_for(const std::string& library_path) {
    std::string path = library_path.substr(0, settings_path_max);
    // Under three characters, the subtraction would wrap around.
    path.resize(path.size() < 3 ? 0 : path.size() - 3);
    return path + "ini";
}

}  // namespace cue
