// The player's other input plug-ins, found beside our own library, through which every
// audio file is decoded: one module is in use per file extension, and the user may pick
// another one (or none) among the modules that declare it.
#pragma once

#include <windows.h>

#include <memory>
#include <set>
#include <string>

#include "platform/winamp_sdk.h"

namespace cue {

class module {
public:
    // Loads the library and fetches its record; either stays null when that fails.
    explicit module(std::string library_path);
    // Keeps our reference to the library: see modules::instance.
    ~module() = default;
    module(const module&) = delete;
    module& operator=(const module&) = delete;

    std::string description() const;
    bool is_unicode() const;
    // The library's file name, as the settings store it (IN_EXAMPLE.DLL).
    std::string file_name() const;
    // The module's own result: 0 = started.
    int play(const std::string& audio_path) const;
    // Milliseconds as the module's GetFileInfo gives them; negative = unknown.
    int file_length(const std::string& audio_path) const;
    // Gives the library back, for a module dropped by the scan; never at unload.
    void release_library();

    HMODULE handle = nullptr;
    In_Module* record = nullptr;
    std::string path;  // our folder and the file name in upper case
};

// Extensions are upper case, without the dot. A null module stands for the choice "None".
class modules {
public:
    // Scans the folder on the first call.
    static modules& instance();
    ~modules();
    modules(const modules&) = delete;
    modules& operator=(const modules&) = delete;

    // The module in use for the extension, or null. From any thread.
    module* find(const std::string& extension) const;

    // For the preferences dialog, on the main thread: what may be chosen, and choices held
    // until committed.
    void list_extensions(std::set<std::string>& extensions) const;
    void list_candidates(const std::string& extension, std::set<module*>& candidates) const;
    module* chosen_module(const std::string& extension) const;
    void choose_module(const std::string& extension, module* choice);
    // Puts the held choices in use in one step and stores them in section "plugins".
    void commit_choices();
    void discard_choices();

private:
    modules();
    class implementation;
    std::unique_ptr<implementation> implementation_;
};

// Length in milliseconds of an audio file, asked of the module in use for its extension;
// -1 when no module can tell.
int audio_length(const std::string& path);

}  // namespace cue
