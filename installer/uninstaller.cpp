// uninstall_quorvel.exe, which the installer puts beside the plug-in: removes the two DLLs
// and Quorvel's entry among the installed programs, and leaves the settings file. Its own
// running file it moves out of the folder (a running program can be moved, not deleted),
// to be deleted at the next restart: when it returns, the folder holds nothing of
// Quorvel's but the settings. /S: no questions. Exit code 0 when all is done, 1 when a
// plug-in file could not be removed (the player still runs, or the user may not write
// there), 2 when the user said no. No
// C++ runtime is linked, which keeps it small.
#include <windows.h>

namespace {

const wchar_t caption[] = L"Quorvel";
const wchar_t uninstall_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvel";

wchar_t own_path[32768];
wchar_t folder[32768];  // of the uninstaller, without its trailing backslash
wchar_t path[32768];
wchar_t temporary[MAX_PATH + 1];
wchar_t moved[MAX_PATH + 1];
wchar_t recorded[32768];
wchar_t message[1024];

bool silent_requested() {
    const wchar_t* p = GetCommandLineW();
    // The program's name, quoted or not.
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p) {
        while (*p == L' ' || *p == L'\t') ++p;
        const wchar_t* word = p;
        while (*p && *p != L' ' && *p != L'\t') ++p;
        if (p - word == 2 && word[0] == L'/' && (word[1] == L'S' || word[1] == L's')) return true;
    }
    return false;
}

const wchar_t* in_folder(const wchar_t* name) {
    lstrcpynW(path, folder, 32768 - 64);
    lstrcatW(path, L"\\");
    lstrcatW(path, name);
    return path;
}

// 0 when the file is gone, else why it is not.
DWORD remove(const wchar_t* name) {
    if (DeleteFileW(in_folder(name))) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
}

// The entry may belong to a later install into another player folder.
void remove_entry() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, uninstall_key, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD type = 0;
    DWORD size = sizeof recorded - sizeof(wchar_t);
    const LONG read = RegQueryValueExW(key, L"InstallLocation", nullptr, &type,
                                       reinterpret_cast<BYTE*>(recorded), &size);
    RegCloseKey(key);
    // On any failure size is no count of what was read (for a value too long, it is the
    // size needed).
    if (read != ERROR_SUCCESS || type != REG_SZ) return;
    recorded[size / sizeof(wchar_t)] = L'\0';
    if (lstrcmpiW(recorded, folder) == 0) {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, uninstall_key);
    }
}

// A running file moves only by a rename, within its volume: into the temporary folder
// when it is on the same volume, else to the volume's root.
bool move_into(const wchar_t* where) {
    moved[0] = L'\0';
    if (GetTempFileNameW(where, L"qvu", 0, moved) &&
        MoveFileExW(own_path, moved, MOVEFILE_REPLACE_EXISTING)) {
        MoveFileExW(moved, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return true;
    }
    if (moved[0]) DeleteFileW(moved);
    return false;
}

void move_self_away() {
    if (GetTempPathW(MAX_PATH, temporary) && move_into(temporary)) return;
    if (GetVolumePathNameW(own_path, temporary, MAX_PATH) && move_into(temporary)) return;
    MoveFileExW(own_path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

UINT uninstall() {
    const DWORD length = GetModuleFileNameW(nullptr, own_path, 32768);
    if (length == 0 || length >= 32768) return 1;
    lstrcpyW(folder, own_path);
    wchar_t* slash = nullptr;
    for (wchar_t* p = folder; *p; ++p) {
        if (*p == L'\\') slash = p;
    }
    if (!slash) return 1;
    *slash = L'\0';
    const bool silent = silent_requested();
    if (!silent) {
        lstrcpyW(message, L"Remove Quorvel from\r\n");
        lstrcpynW(message + lstrlenW(message), folder, 700);
        lstrcatW(message, L"?\r\n\r\nYour settings in in_quorvel.ini stay.");
        if (MessageBoxW(nullptr, message, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return 2;
    }
    // The plug-in first: while the player holds it, both stay as they are.
    DWORD error = remove(L"in_quorvel.dll");
    if (!error) error = remove(L"gen_quorvel.dll");
    if (error) {
        if (!silent) {
            const bool denied = error == ERROR_ACCESS_DENIED;
            MessageBoxW(nullptr,
                        denied ? L"Quorvel's plug-in files may not be removed by this user.\r\n\r\n"
                                 L"Run the uninstaller as an administrator."
                               : L"Quorvel's plug-in files are in use.\r\n\r\nClose Winamp and try again.",
                        caption, MB_OK | MB_ICONSTOP);
        }
        return 1;
    }
    remove_entry();
    move_self_away();
    if (!silent) MessageBoxW(nullptr, L"Quorvel was removed.", caption, MB_OK);
    return 0;
}

}  // namespace

extern "C" void uninstaller_start() { ExitProcess(uninstall()); }
