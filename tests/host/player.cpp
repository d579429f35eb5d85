#include "player.h"

#include <stdexcept>

#include "memory_output.h"
#include "visualisation.h"

namespace host {

namespace {

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());  // the folders the tests make are ASCII
}

}  // namespace

// Wide functions, so that a player folder deeper than MAX_PATH loads too.
player::player(const player_folder& folder) : output_(&memory_output()) {
    WIN32_FIND_DATAW entry;
    HANDLE search =
        FindFirstFileW((L"\\\\?\\" + wide(folder.plugins()) + L"in_*.dll").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        input_plugin plugin;
        const std::wstring name = entry.cFileName;
        plugin.file_name = std::string(name.begin(), name.end());
        plugin.library = LoadLibraryW((wide(folder.plugins()) + name).c_str());
        if (!plugin.library) continue;
        auto get_record = reinterpret_cast<winampGetInModule2_fn>(
            reinterpret_cast<void*>(GetProcAddress(plugin.library, "winampGetInModule2")));
        plugin.record = get_record ? get_record() : nullptr;
        if (!plugin.record) {
            FreeLibrary(plugin.library);
            continue;
        }
        plugin.record->hMainWindow = windows_.main();
        plugin.record->hDllInstance = plugin.library;
        plugin.record->outMod = output_;
        fill_visualisation(*plugin.record);
        plugin.record->Init();
        inputs_.push_back(plugin);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

player::~player() {
    for (auto& plugin : inputs_) plugin.record->Quit();
    for (auto& plugin : inputs_) FreeLibrary(plugin.library);
}

const input_plugin* player::input(const std::string& file_name) const {
    for (const auto& plugin : inputs_) {
        if (lstrcmpiA(plugin.file_name.c_str(), file_name.c_str()) == 0) return &plugin;
    }
    return nullptr;
}

In_Module& player::quorvel() const {
    const input_plugin* plugin = input("in_quorvel.dll");
    if (!plugin) throw std::runtime_error("in_quorvel.dll was not loaded");
    return *plugin->record;
}

}  // namespace host
