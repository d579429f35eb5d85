#include "plugin/plugin_shell.h"

#include <string>

#include "core/settings_path.h"
#include "core/track_address.h"
#include "platform/own_library.h"
#include "platform/text_conversion.h"
#include "plugin/current_options.h"
#include "plugin/file_info.h"
#include "plugin/playback_engine.h"
#include "plugin/playback_lock.h"
#include "plugin/playback_state.h"
#include "plugin/settings.h"
#include "plugin/user_interface.h"

namespace cue {

namespace {

// The label after "CUE" reads "CUE file (*.CUE)"; it is kept as UTF-16 and converted to
// the ANSI code page the first time the player asks for the record, so that it comes out
// right on every code page that can hold it.
const wchar_t file_type_label[] = L"CUE файл (*.CUE)      ";
std::string file_extensions;

void WA_CDECL init() {
    set_own_library(input_module().hDllInstance);
    char library[settings_path_max + 1] = {};
    GetModuleFileNameA(input_module().hDllInstance, library, sizeof library);
    library[settings_path_max] = '\0';
    settings_path = settings_path_for(library);
    load_settings();
    init_preference_tabs();
    create_playback_lock();
    playback_guard hold;
    playback().active_delegate = nullptr;
}

void WA_CDECL quit() {
    {
        playback_guard hold;
        playback().active_delegate = nullptr;
    }
    delete_playback_lock();
}

int WA_CDECL is_our_file(const char* file) { return is_track_address(file, current_options().unpack_flac_files) ? 1 : 0; }

In_Module record = {
    IN_MODULE_VERSION,
    const_cast<char*>(plugin_description),
    nullptr,
    nullptr,
    nullptr,  // FileExtensions: filled by winampGetInModule2
    1,
    1,
    configure,
    show_about,
    init,
    quit,
    get_file_info,
    info_box,
    is_our_file,
    play,
    pause,
    unpause,
    is_paused,
    stop,
    get_length,
    get_output_time,
    set_output_time,
    set_volume,
    set_pan,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    eq_set,
    nullptr,
    nullptr,
};

}  // namespace

In_Module& input_module() { return record; }

void WA_CDECL show_about(HWND parent) {
    MessageBoxA(parent,
                "Quorvel v" QUORVEL_VERSION_TEXT "\n\n"
                "Plays every track of a CUE sheet, or of a sheet embedded in a FLAC file, "
                "as a playlist entry of its own.",
                plugin_caption, MB_OK);
}

void WA_CDECL configure(HWND parent) { show_preferences(parent); }

}  // namespace cue

extern "C" __declspec(dllexport) In_Module* winampGetInModule2() {
    using namespace cue;
    if (file_extensions.empty()) {
        file_extensions = std::string("CUE") + '\0' + to_narrow(std::wstring(file_type_label));
        file_extensions += '\0';  // the closing empty text; c_str() adds its NUL
        record.FileExtensions = file_extensions.data();
    }
    return &record;
}
