// A player folder for the delegate module registry that this test program links: the
// folder's copy of in_quorvel.dll is loaded and stands as the plug-in's own library, so
// the registry scans that folder and keeps its choices in that folder's settings file.
//
// The registry is built once per process, so a test lays out one folder, before its first
// use of the registry; CTest runs every test case in a process of its own. The folder is
// kept in static storage made before the registry's, so it is removed after the registry
// has released the plug-in libraries.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "player_folder.h"
#include "plugin/plugin_shell.h"

namespace test {

struct plugin_copy {
    std::string built_name;      // as the build names it: fixture_mp3_a.dll
    std::string installed_name;  // as the player finds it: in_mp3_a.dll
};

struct stored_setting {
    std::string section;
    std::string key;
    std::string value;
};

class registry_folder {
public:
    registry_folder(const std::vector<plugin_copy>& plugins,
                    const std::vector<stored_setting>& settings) {
        for (const auto& plugin : plugins) {
            folder_.add_plugin(plugin.built_name, plugin.installed_name);
        }
        for (const auto& setting : settings) {
            folder_.set_setting(setting.section, setting.key, setting.value);
        }
        library_ = LoadLibraryA(folder_.plugin_path().c_str());
        cue::input_module().hDllInstance = library_;
        cue::input_module().Init();
    }
    ~registry_folder() {
        cue::input_module().Quit();
        FreeLibrary(library_);
    }
    registry_folder(const registry_folder&) = delete;
    registry_folder& operator=(const registry_folder&) = delete;

    const host::player_folder& folder() const { return folder_; }
    bool loaded() const { return library_ != nullptr; }

private:
    host::player_folder folder_;
    HMODULE library_ = nullptr;
};

// The folder of this process, laid out on the first call.
inline const host::player_folder& lay_out(const std::vector<plugin_copy>& plugins,
                                          const std::vector<stored_setting>& settings = {}) {
    static int calls = 0;
    static const registry_folder layout(plugins, settings);
    EXPECT_EQ(++calls, 1) << "one folder per process: run the test cases through CTest";
    EXPECT_TRUE(layout.loaded()) << "in_quorvel.dll of the folder did not load";
    return layout.folder();
}

}  // namespace test
