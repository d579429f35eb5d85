/*
 * Items reach the items_ map by two paths. The add_file calls put questions to the main window and
 * store its answers, while WM_ML_IPC messages arrive at the child window, whose procedure finds
 * the object through the window's user data and passes them to on_request. Count notices are sent,
 * not posted, so the main window may call back into the library before a change returns. The map
 * and the request log are therefore brought up to date before a notice goes out.
 */
#include "media_library.h"

#include <cstdlib>

#include "platform/winamp_sdk.h"

namespace host {

namespace {

const char frame_class[] = "Quorvel stand-in library";
const char view_class[] = "Quorvel stand-in library view";

// Reserves two bytes for each UTF-16 unit, as double-byte code pages need, then cuts the string to
// what was written: "ab" gets 4 bytes and keeps 2. A failed conversion writes 0 bytes and gives an
// empty string.
std::string wide_to_ansi(const std::wstring& text) {
    std::string result(text.size() * 2, '\0');
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                      result.data(), static_cast<int>(result.size()), nullptr,
                                      nullptr);
    result.resize(static_cast<std::size_t>(n));
    return result;
}

// Keeps a field that was not given (null) apart from one given as empty text.
std::optional<std::string> text_of(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// The request points at local buffers, which works because SendMessageA returns only after the
// answer is written. A zero reply means no answer; a nonzero reply that leaves the buffer alone
// gives an empty string.
std::optional<std::string> ask(HWND main, const std::string& name, const char* key) {
    char answer[1024] = {};
    extendedFileInfoStruct request = {name.c_str(), key, answer, sizeof answer};
    if (!SendMessageA(main, WM_WA_IPC, reinterpret_cast<WPARAM>(&request),
                      IPC_GET_EXTENDED_FILE_INFO)) {
        return std::nullopt;
    }
    return std::string(answer);
}

// The wide request gives its buffer size in characters, 1024, not in bytes. The answer is
// converted so that both forms store ANSI text.
std::optional<std::string> ask_wide(HWND main, const std::wstring& name, const wchar_t* key) {
    wchar_t answer[1024] = {};
    extendedFileInfoStructW request = {name.c_str(), key, answer, 1024};
    if (!SendMessageA(main, WM_WA_IPC, reinterpret_cast<WPARAM>(&request),
                      IPC_GET_EXTENDED_FILE_INFOW)) {
        return std::nullopt;
    }
    return wide_to_ansi(answer);
}

// Cuts to whole seconds: "245900" gives 245. No answer gives -1, the value of an unset length,
// while text that does not start with a number gives 0.
int seconds(const std::optional<std::string>& ms) {
    return ms ? static_cast<int>(std::strtol(ms->c_str(), nullptr, 10) / 1000) : -1;
}

// Registering a name a second time fails and leaves the first class in place, so the result is
// ignored and a process can create several libraries.
void register_class(const char* name, WNDPROC procedure) {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = name;
    RegisterClassA(&window_class);
}

}  // namespace

media_library::media_library(HWND main, const char* title) : main_(main) {
    register_class(frame_class, DefWindowProcA);
    register_class(view_class, view_proc);
    frame_ = CreateWindowA(frame_class, title, WS_OVERLAPPEDWINDOW, 300, 0, 400, 300, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
    view_ = CreateWindowA(view_class, "", WS_CHILD, 0, 0, 400, 300, frame_, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
    // Set once the window exists. Messages sent during its creation find 0 here and get the
    // default handling in view_proc.
    SetWindowLongPtrA(view_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

media_library::~media_library() {
    // Cleared first, so that messages sent while the windows go down no longer reach this object.
    // Destroying the frame destroys the view with it.
    SetWindowLongPtrA(view_, GWLP_USERDATA, 0);
    DestroyWindow(frame_);
}

// All four questions are asked before the item is stored, so while the main window answers, the
// library does not yet hold the new data.
void media_library::add_file(const std::string& name) {
    library_item item;
    item.filename = name;
    item.title = ask(main_, name, "title");
    item.artist = ask(main_, name, "artist");
    item.album = ask(main_, name, "album");
    item.length = seconds(ask(main_, name, "length"));
    store(item);
}

// Asks with the wide name but stores under its ANSI form. Characters the code page lacks are
// replaced there, so two names that differ only in such characters can end up as one item.
void media_library::add_file_wide(const std::wstring& name) {
    library_item item;
    item.filename = wide_to_ansi(name);
    item.title = ask_wide(main_, name, L"title");
    item.artist = ask_wide(main_, name, L"artist");
    item.album = ask_wide(main_, name, L"album");
    item.length = seconds(ask_wide(main_, name, L"length"));
    store(item);
}

// An item already stored under the name keeps its other fields.
void media_library::put(const std::string& name) { items_[name].filename = name; }

void media_library::clear() {
    items_.clear();
    notify();
}

void media_library::notify() const {
    SendMessageA(main_, WM_WA_IPC, items_.size(), IPC_LIBRARY_ITEM_COUNT);
}

std::vector<std::string> media_library::names() const {
    std::vector<std::string> result;
    for (const auto& item : items_) result.push_back(item.first);
    return result;
}

// Replaces any item of the same name as a whole, so nothing of the old one survives. The notice
// goes out even when a replacement leaves the count unchanged.
void media_library::store(library_item item) {
    const std::string name = item.filename;
    items_[name] = std::move(item);
    notify();
}

LRESULT CALLBACK media_library::view_proc(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) {
    auto* self = reinterpret_cast<media_library*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == WM_ML_IPC) return self->on_request(wparam, lparam);
    return DefWindowProcA(window, message, wparam, lparam);
}

// Each request is logged before the count notice it may send, so the log shows requests
// in the order in which they arrived.
LRESULT media_library::on_request(WPARAM wparam, LPARAM lparam) {
    switch (lparam) {
        case ML_IPC_DB_UPDATEITEM: {
            const auto* record = reinterpret_cast<const itemRecord*>(wparam);
            if (!record || !record->filename) return ML_NOT_IN_LIBRARY;
            // An update never adds an item: an unknown name is logged with ML_NOT_IN_LIBRARY and
            // the store stays as it was.
            const auto found = items_.find(record->filename);
            const LRESULT result = found == items_.end() ? ML_NOT_IN_LIBRARY : 0;
            requests_.push_back({lparam, record->filename, result});
            if (found == items_.end()) return result;
            library_item& item = found->second;
            // Null means "leave as it is", as -1 does for the numbers below; an empty string does
            // overwrite. The item count cannot change, so no notice follows.
            for (auto [field, text] : {std::pair{&item.title, record->title},
                                       {&item.album, record->album},
                                       {&item.artist, record->artist},
                                       {&item.comment, record->comment},
                                       {&item.genre, record->genre}}) {
                if (text) *field = text;
            }
            if (record->year != -1) item.year = record->year;
            if (record->track != -1) item.track = record->track;
            if (record->length != -1) item.length = record->length;
            return result;
        }
        case ML_IPC_DB_ADDORUPDATEITEM: {
            const auto* record = reinterpret_cast<const itemRecord*>(wparam);
            if (!record || !record->filename) return 0;
            // Built from nothing rather than from the stored item: a null text or a -1 here clears
            // what an earlier item of that name held, unlike in an update.
            library_item item;
            item.filename = record->filename;
            item.title = text_of(record->title);
            item.album = text_of(record->album);
            item.artist = text_of(record->artist);
            item.comment = text_of(record->comment);
            item.genre = text_of(record->genre);
            item.year = record->year;
            item.track = record->track;
            item.length = record->length;
            // Keys and values alternate until a null key. {"a", "1", "b", null, null} gives a=1
            // and b with an empty value; a null value does not end the list.
            for (char** pair = record->extended_info; pair && pair[0]; pair += 2) {
                item.extended_info.emplace_back(pair[0], pair[1] ? pair[1] : "");
            }
            requests_.push_back({lparam, item.filename, 0});
            store(std::move(item));
            return 0;
        }
        case ML_IPC_DB_REMOVEITEM: {
            const char* name = reinterpret_cast<const char*>(wparam);
            if (!name) return ML_NOT_IN_LIBRARY;
            // Requests for names that are not held are logged too, but only a real removal sends
            // the count.
            const bool held = items_.erase(name) > 0;
            requests_.push_back({lparam, name, held ? 0 : ML_NOT_IN_LIBRARY});
            if (!held) return ML_NOT_IN_LIBRARY;
            notify();
            return 0;
        }
        default:
            return 0;
    }
}

}  // namespace host
