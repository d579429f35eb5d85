/*
 * Passes each read and write straight to the Windows profile functions with settings_path, keeping
 * no values in memory.
 */
#include "platform/config.h"

#include <windows.h>

#include <memory>

namespace cue {

std::string settings_path;

namespace {
std::unique_ptr<config> the_config;
}

config& config::instance() {
    if (!the_config) the_config = std::make_unique<config>();
    return *the_config;
}

std::string config::read_string(const std::string& section, const std::string& key) const {
    char text[read_limit + 1] = {};
    // The size passed, 1024, counts the closing NUL, so a longer value comes back cut to its first
    // 1023 characters.
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "", text, sizeof text,
                             settings_path.c_str());
    return text;
}

void config::write_string(const std::string& section, const std::string& key,
                          const std::string& value) const {
    WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                               settings_path.c_str());
}

}  // namespace cue
