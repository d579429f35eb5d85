/*
 * Loading and saving both walk option_table, where an entry points at either a flag or a text
 * member of options, so one row serves reading and writing alike. Loading fills a local value,
 * adjusts it with apply_load_rules and only then publishes it. Both directions use settings_path,
 * which must be set beforehand.
 */
#include "plugin/settings.h"

#include <windows.h>

#include "plugin/current_options.h"

namespace cue {

namespace {

const char section[] = "quorvel";

// Large enough that a value which merely begins with "true" is read whole and stays off.
constexpr DWORD flag_buffer = 256;

const char* flag_text(bool value) { return value ? "true" : "false"; }

bool read_flag(const char* key, bool default_value) {
    char text[flag_buffer] = {};
    GetPrivateProfileStringA(section, key, flag_text(default_value), text, flag_buffer,
                             settings_path.c_str());
    // Case is ignored, so "TRUE" is on, while "1" or "yes" is off even where the default is on.
    return lstrcmpiA(text, "true") == 0;
}

std::string read_text(const char* key, const std::string& default_text) {
    char text[title_format_max + 1] = {};
    // A missing key yields default_text; a longer value is cut to title_format_max bytes, leaving
    // room for the NUL.
    GetPrivateProfileStringA(section, key, default_text.c_str(), text, sizeof text,
                             settings_path.c_str());
    return text;
}

}  // namespace

void load_settings() {
    const options defaults;
    options loaded;
    for (const option_entry& entry : option_table) {
        if (entry.flag) {
            loaded.*entry.flag = read_flag(entry.key, defaults.*entry.flag);
        } else {
            loaded.*entry.text = read_text(entry.key, defaults.*entry.text);
        }
    }
    apply_load_rules(loaded);
    publish_options(loaded);
}

void save_settings(const options& saved) {
    for (const option_entry& entry : option_table) {
        const char* value =
            entry.flag ? flag_text(saved.*entry.flag) : (saved.*entry.text).c_str();
        WritePrivateProfileStringA(section, entry.key, value, settings_path.c_str());
    }
}

}  // namespace cue
