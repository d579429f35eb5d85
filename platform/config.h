// Access to any text value of the settings file by section and key. The delegate module
// registry keeps its per-extension choices in section "plugins" through it.
#pragma once

#include <string>

namespace cue {

// The settings file, derived once by the input module's Init; empty before that.
extern std::string settings_path;

class config {
public:
    static config& instance();

    // The stored text, at most read_limit characters; empty when the key is absent.
    std::string read_string(const std::string& section, const std::string& key) const;
    void write_string(const std::string& section, const std::string& key,
                      const std::string& value) const;

    static constexpr std::size_t read_limit = 1023;
};

}  // namespace cue
