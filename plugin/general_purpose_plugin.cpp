#include "plugin/general_purpose_plugin.h"

#include <atomic>

#include "platform/guarded.h"
#include "plugin/current_options.h"
#include "plugin/hook_installers.h"
#include "plugin/playlist_windows.h"
#include "plugin/plugin_shell.h"
#include "plugin/settings.h"

namespace cue {

namespace {

// Relies on the settings path that the input module's Init derived in this library.
// What is installed here stays for the life of the process, and is installed once: the
// player may start this record through gen_quorvel.dll and through this library both,
// and a hook installed twice would call itself.
int WA_CDECL init() {
    static std::atomic<bool> started{false};
    if (started.exchange(true)) return 0;
    load_settings();
    const options& loaded = current_options();
    HWND main = general_purpose_plugin().hwndParent;
    if (loaded.media_library) install_file_hooks();
    if (loaded.play_list_features) {
        install_open_dialog_hook();
        subclass_main_window(main, IsWindowUnicode(main) != FALSE);
        subclass_playlist_window(main);
    } else if (loaded.unpack_cues_in_media_library) {
        subclass_main_window(main, false);
    }
    return 0;
}

void WA_CDECL config() { configure(general_purpose_plugin().hwndParent); }

// The hooks and the subclassed windows stay in place until the process ends.
void WA_CDECL quit() {}

// A failed init still answers success (0): hooks or subclassed windows that were already
// in place lead into this library, which the player unloads after a failure.
winampGeneralPurposePlugin record = {
    GPPHDR_VERSION, const_cast<char*>(plugin_description), guarded<&init, 0>, guarded<&config>,
    guarded<&quit>, nullptr, nullptr,
};

}  // namespace

winampGeneralPurposePlugin& general_purpose_plugin() { return record; }

}  // namespace cue

extern "C" __declspec(dllexport) winampGeneralPurposePlugin* winampGetGeneralPurposePlugin() {
    return cue::guarded_call("winampGetGeneralPurposePlugin",
                             static_cast<winampGeneralPurposePlugin*>(nullptr),
                             [] { return &cue::general_purpose_plugin(); });
}
