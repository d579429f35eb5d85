/*
 * Makes a throwaway player folder on disk with the built plug-ins in it, and removes it again when
 * the object goes. The constructor first clears away marked leftovers under the same parent, then
 * creates a uniquely named root and copies the two libraries from the running program's folder.
 * The destructor deletes what it can and marks the rest for a later constructor. Folder strings
 * handed between these functions mostly end in a backslash, and several of them rely on it.
 */
#include "player_folder.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

namespace host {

namespace {

// Paths here are in the ANSI code page, as GetTempPathA and GetModuleFileNameA return them, so
// they are converted rather than widened byte by byte.
std::wstring wide(const std::string& text) {
    std::wstring result(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                      result.data(), static_cast<int>(result.size()));
    result.resize(static_cast<std::size_t>(n));
    return result;
}

// Extended-length form, so that folders deeper than MAX_PATH can be made and removed.
std::wstring extended(const std::string& path) { return L"\\\\?\\" + wide(path); }

void make_folders(const std::string& path) {
    // Starts at 3 to skip a drive root such as "C:\". For "C:\a\b" it creates "C:\a" at 4 and
    // "C:\a\b" at 6.
    for (std::size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\') {
            // The result is ignored because most parents exist already; a folder that could not be
            // made shows when a file is then copied or created in it.
            CreateDirectoryW(extended(path.substr(0, i)).c_str(), nullptr);
        }
    }
}

void copy_file(const std::string& from, const std::string& to) {
    if (!CopyFileW(extended(from).c_str(), extended(to).c_str(), FALSE)) {
        throw std::runtime_error("cannot copy " + from + " to " + to);
    }
}

// The constructor names folders with this prefix and remove_abandoned searches by it, so both must
// keep using the same one.
const char folder_prefix[] = "quorvel-player-";
const char abandoned_marker[] = "abandoned";

bool exists(const std::string& path) {
    return GetFileAttributesW(extended(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A library that a general purpose plug-in initialised stays loaded until its process
// ends, and a loaded library cannot be deleted: what remains of such a folder is marked,
// and removed by a later folder once that process is gone.
void remove_or_mark(const std::string& folder) {
    // This may delete an earlier marker while a library remains, so the marker is written anew
    // below.
    remove_tree(folder);
    // Drops the last character, so the folder must be passed with its trailing backslash.
    if (!exists(folder.substr(0, folder.size() - 1))) return;
    HANDLE marker = CreateFileW(extended(folder + abandoned_marker).c_str(), GENERIC_WRITE, 0,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
}

void remove_abandoned(const std::string& base) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(extended(base + folder_prefix + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        const std::string folder = base + std::string(name.begin(), name.end()) + "\\";
        // Only marked folders are touched, so one that another running test still uses is left
        // alone. If the library is still loaded, the folder is simply marked again.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            exists(folder + abandoned_marker)) {
            remove_or_mark(folder);
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

}  // namespace

std::string build_folder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // The + 1 keeps the backslash, so a file name can be appended: "C:\out\tests.exe" gives
    // "C:\out\".
    return folder.substr(0, folder.rfind('\\') + 1);
}

player_folder::player_folder(const std::string& parent) {
    static std::atomic<unsigned> counter{0};
    std::string base = parent;
    if (base.empty()) {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        base = temp;
    }
    if (base.back() != '\\') base += '\\';
    remove_abandoned(base);
    // The process id separates concurrent test programs, and the counter separates folders made by
    // one process within the same tick; it is atomic so that threads can make folders at once.
    root_ = base + folder_prefix + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount()) + "-" + std::to_string(counter++) + "\\";
    make_folders(plugins());
    copy_file(build_folder() + "in_quorvel.dll", plugin_path());
    copy_file(build_folder() + "gen_quorvel.dll", plugins() + "gen_quorvel.dll");
}

player_folder::~player_folder() { remove_or_mark(root_); }

void player_folder::add_plugin(const std::string& built_name,
                               const std::string& installed_name) const {
    copy_file(build_folder() + built_name, plugins() + installed_name);
}

void player_folder::remove_plugin(const std::string& installed_name) const {
    // Windows refuses to delete a loaded library, so a player that holds this plug-in has to
    // release it first, or this throws.
    if (!DeleteFileW(extended(plugins() + installed_name).c_str())) {
        throw std::runtime_error("cannot delete " + plugins() + installed_name);
    }
}

void player_folder::set_setting(const std::string& section, const std::string& key,
                                const std::string& value) const {
    WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                               settings_path().c_str());
}

std::string player_folder::write_file(const std::string& relative,
                                      const std::string& bytes) const {
    const std::string path = root_ + relative;
    // Folders named in relative are made as needed. Without any, the last backslash is the one
    // that ends root_, which exists already.
    make_folders(path.substr(0, path.rfind('\\')));
    HANDLE file = CreateFileW(extended(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

// Works depth first, since a directory can be removed only when empty. Failures are not reported;
// remove_or_mark looks afterwards at whether the folder is still there.
void remove_tree(const std::string& folder) {
    std::string base = folder;
    if (base.empty()) return;
    if (base.back() != '\\') base += '\\';
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(extended(base + "*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            char narrow[MAX_PATH * 2] = {};
            WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, narrow, sizeof narrow, nullptr,
                                nullptr);
            const std::string child = base + narrow;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_tree(child);
            } else {
                // A read-only file cannot be deleted, so its attributes are reset first.
                SetFileAttributesW(extended(child).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(extended(child).c_str());
            }
        } while (FindNextFileW(search, &entry));
        // The search has to be closed before RemoveDirectoryW below, because its open handle would
        // keep the directory in place.
        FindClose(search);
    }
    base.pop_back();
    RemoveDirectoryW(extended(base).c_str());
}

}  // namespace host
