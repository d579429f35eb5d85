// gen_quorvel.dll. The player starts general purpose plug-ins only from files named
// gen_*.dll, so this companion hands it the general purpose record of in_quorvel.dll, which
// it loads from its own folder: the module the player has loaded already, when it has,
// so that both faces share the settings and the sheet cache. It never unloads it: the
// hooks and the subclassed windows that the record's init sets up lead into it. Nothing
// else happens here, and no C++ runtime is linked, which keeps the file small.
#include <windows.h>

#include "platform/winamp_sdk.h"

namespace {

const wchar_t plugin_name[] = L"in_quorvel.dll";

// Said once per load of the companion, in the language the plug-in would speak.
void tell_missing_plugin() {
    static bool told = false;
    if (told) return;
    told = true;
    const bool russian = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN;
    MessageBoxW(nullptr,
                russian ? L"Не найден файл in_quorvel.dll рядом с gen_quorvel.dll в папке "
                          L"Plugins. Установите Quorvel заново: нужны оба файла."
                        : L"in_quorvel.dll was not found beside gen_quorvel.dll in the Plugins "
                          L"folder. Install Quorvel again: it needs both files.",
                L"Quorvel", MB_OK | MB_ICONWARNING);
}

// in_quorvel.dll of this library's folder; null when there is none.
HMODULE load_plugin() {
    HMODULE companion = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&load_plugin), &companion)) {
        return nullptr;
    }
    static wchar_t path[32768];
    const DWORD capacity = sizeof path / sizeof path[0];
    const DWORD length = GetModuleFileNameW(companion, path, capacity);
    if (length == 0 || length >= capacity) return nullptr;
    DWORD slash = length;
    while (slash > 0 && path[slash - 1] != L'\\') --slash;
    const DWORD name_length = sizeof plugin_name / sizeof plugin_name[0];  // with its NUL
    if (slash + name_length > capacity) return nullptr;
    for (DWORD i = 0; i < name_length; ++i) path[slash + i] = plugin_name[i];
    return LoadLibraryW(path);
}

}  // namespace

extern "C" __declspec(dllexport) winampGeneralPurposePlugin* winampGetGeneralPurposePlugin() {
    static HMODULE plugin = load_plugin();
    using get_record = winampGeneralPurposePlugin* (*)();
    const auto get = plugin ? reinterpret_cast<get_record>(reinterpret_cast<void*>(
                                  GetProcAddress(plugin, "winampGetGeneralPurposePlugin")))
                            : nullptr;
    if (!get) {
        tell_missing_plugin();
        return nullptr;
    }
    return get();
}

extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE, DWORD, LPVOID) { return TRUE; }
