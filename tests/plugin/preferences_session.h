// A player folder with the plug-in (and any fixture plug-ins), its settings file, and the
// preferences dialog opened through the input module's Config as the player opens it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "player.h"
#include "player_folder.h"

namespace test {

// Controls of the dialog and of its general page.
enum preferences_control : int {
    tab_control = 101,
    cancel_button = 102,
    ok_button = 103,
};

enum tab_index : int { general_tab = 0, file_types_tab = 1, flac_tab = 2 };

struct installed_plugin {
    const char* built_name;
    const char* installed_name;
};

// The text of the user's language: the plug-in speaks Russian to a Russian user interface.
inline const char* in_language(const char* english, const char* russian) {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN ? russian : english;
}

class preferences_session : public ::testing::Test {
protected:

    // Settings and plug-ins are in place before the player starts and loads them.
    void start(const std::vector<installed_plugin>& plugins = {},
               const std::vector<std::pair<std::string, std::string>>& options = {}) {
        for (const auto& plugin : plugins) folder.add_plugin(plugin.built_name, plugin.installed_name);
        for (const auto& option : options) folder.set_setting("quorvel", option.first, option.second);
        player = std::make_unique<host::player>(folder);
    }

    // Opens the dialog over the main window; `drive` gets it while it is open.
    void open_preferences(const std::function<void(HWND)>& drive) {
        const bool shown = host::drive_modal(
            [this] { player->quorvel().Config(player->main_window()); },
            {tab_control, "SysTabControl32"}, drive);
        ASSERT_TRUE(shown) << "the preferences dialog did not show";
    }

    std::string stored(const char* section, const char* key) const {
        char value[1024] = {};
        GetPrivateProfileStringA(section, key, "(absent)", value, sizeof value,
                                 folder.settings_path().c_str());
        return value;
    }
    std::string option(const char* key) const { return stored("quorvel", key); }

    std::string settings_file() const {
        std::ifstream in(folder.settings_path(), std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    host::player_folder folder;
    std::unique_ptr<host::player> player;
};

}  // namespace test
