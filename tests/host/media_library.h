// Stands in for the player's media library: a top-level window titled "Winamp Library"
// whose first child answers WM_ML_IPC from an in-memory store of items keyed by file
// name. Adding a file asks the player's main window for the file's metadata, as the
// library does; every change of the store tells the main window the new item count
// (message 1300), from within the request that made it.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct library_item {
    std::string filename;
    std::optional<std::string> title;
    std::optional<std::string> album;
    std::optional<std::string> artist;
    std::optional<std::string> comment;
    std::optional<std::string> genre;
    int year = -1;
    int track = -1;
    int length = -1;  // seconds
    std::vector<std::pair<std::string, std::string>> extended_info;
};

// One WM_ML_IPC request as it reached the library, in order of arrival.
struct library_request {
    LPARAM operation;  // ML_IPC_DB_UPDATEITEM, ML_IPC_DB_ADDORUPDATEITEM, ML_IPC_DB_REMOVEITEM
    std::string name;
    LRESULT result;
};

class media_library {
public:
    // main: the player's main window. title: of the top-level window.
    explicit media_library(HWND main, const char* title = "Winamp Library");
    ~media_library();
    media_library(const media_library&) = delete;
    media_library& operator=(const media_library&) = delete;

    HWND window() const { return view_; }  // the child that answers WM_ML_IPC

    // As the user adds a file: its title, artist, album and length are asked of the main
    // window (IPC_GET_EXTENDED_FILE_INFO, or its wide form), then it is stored.
    void add_file(const std::string& name);
    void add_file_wide(const std::wstring& name);
    // Stores an item of that name alone, without asking or telling anyone.
    void put(const std::string& name);
    // Empties the store and tells the main window the count 0.
    void clear();
    // Tells the main window the item count.
    void notify() const;

    const std::map<std::string, library_item>& items() const { return items_; }
    std::vector<std::string> names() const;
    const std::vector<library_request>& requests() const { return requests_; }
    void clear_requests() { requests_.clear(); }

private:
    static LRESULT CALLBACK view_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT on_request(WPARAM wparam, LPARAM lparam);
    void store(library_item item);

    HWND main_;
    HWND frame_ = nullptr;
    HWND view_ = nullptr;
    std::map<std::string, library_item> items_;
    std::vector<library_request> requests_;
};

}  // namespace host
