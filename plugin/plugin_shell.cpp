#include "plugin/plugin_shell.h"

#include <string>

#include "core/settings_path.h"
#include "core/track_address.h"
#include "platform/guarded.h"
#include "platform/own_library.h"
#include "platform/text_conversion.h"
#include "platform/ui_language.h"
#include "platform/user_message.h"
#include "plugin/current_options.h"
#include "plugin/file_info.h"
#include "plugin/message_ids.h"
#include "plugin/playback_engine.h"
#include "plugin/playback_lock.h"
#include "plugin/playback_state.h"
#include "plugin/settings.h"
#include "plugin/sheet_cache.h"
#include "plugin/user_interface.h"

namespace cue {

namespace {

// The player shows the label after "CUE" in ANSI: in Russian only for a Russian user
// whose code page holds Cyrillic, in English otherwise.
const wchar_t russian_file_type_label[] = L"CUE файл (*.CUE)      ";
const char english_file_type_label[] = "CUE file (*.CUE)      ";
std::string file_extensions;

std::string file_type_label() {
    if (russian_user_interface()) {
        if (auto label = to_narrow_exactly(russian_file_type_label)) return *label;
    }
    return english_file_type_label;
}

void WA_CDECL init() {
    set_own_library(input_module().hDllInstance);
    russian_user_interface();  // the language is chosen here, once
    char library[settings_path_max + 1] = {};
    GetModuleFileNameA(input_module().hDllInstance, library, sizeof library);
    library[settings_path_max] = '\0';
    settings_path = settings_path_for(library);
    load_settings();
    init_preference_tabs();
    playback_guard hold;
    playback().active_delegate = nullptr;
}

void WA_CDECL quit() {
    stop_sheet_checks();
    playback_guard hold;
    playback().active_delegate = nullptr;
}

int WA_CDECL is_our_file(const char* file) {
    return is_track_address(file, current_options().unpack_flac_files) ? 1 : 0;
}

// Every entry runs guarded. The answers to a failure: GetFileInfo leaves its outputs, Play
// is an error (-1), IsOurFile and IsPaused say no, the length is undetermined (-1).
In_Module record = {
    IN_MODULE_VERSION,
    const_cast<char*>(plugin_description),
    nullptr,
    nullptr,
    nullptr,  // FileExtensions: filled by winampGetInModule2
    1,
    1,
    guarded<&configure>,
    guarded<&show_about>,
    guarded<&init>,
    guarded<&quit>,
    guarded<&get_file_info>,
    guarded<&info_box, 0>,
    guarded<&is_our_file, 0>,
    guarded<&play, -1>,
    guarded<&pause>,
    guarded<&unpause>,
    guarded<&is_paused, 0>,
    guarded<&stop>,
    guarded<&get_length, -1>,
    guarded<&get_output_time, 0>,
    guarded<&set_output_time>,
    guarded<&set_volume>,
    guarded<&set_pan>,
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
    guarded<&eq_set>,
    nullptr,
    nullptr,
};

}  // namespace

In_Module& input_module() { return record; }

void WA_CDECL show_about(HWND parent) {
    show_message(parent, IDS_ABOUT, MB_OK, {QUORVEL_VERSION_TEXT});
}

void WA_CDECL configure(HWND parent) { show_preferences(parent); }

}  // namespace cue

namespace cue {

namespace {

In_Module* input_module_record() {
    if (file_extensions.empty()) {
        file_extensions = std::string("CUE") + '\0' + file_type_label();
        file_extensions += '\0';  // the closing empty text; c_str() adds its NUL
        record.FileExtensions = file_extensions.data();
    }
    return &record;
}

}  // namespace

}  // namespace cue

// Without its file types the record is no use to the player: a failure gives none.
extern "C" __declspec(dllexport) In_Module* winampGetInModule2() {
    return cue::guarded<&cue::input_module_record, nullptr>();
}
