#include "platform/delegate_modules.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "platform/config.h"
#include "platform/own_library.h"
#include "platform/text_conversion.h"

namespace cue {

namespace {

constexpr const char* own_library_name = "IN_QUORVEL.DLL";
constexpr const char* choice_section = "plugins";
constexpr const char* no_module = "None";

bool is_readable(const MEMORY_BASIC_INFORMATION& region) {
    constexpr DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return region.State == MEM_COMMIT && (region.Protect & readable) != 0 &&
           (region.Protect & PAGE_GUARD) == 0;
}

// Reads the NUL-ended texts of a module's extension list without leaving readable memory:
// a list that lacks its closing texts ends where the memory does, not in a crash.
class text_walk {
public:
    explicit text_walk(const char* start) : at_(start), limit_(start) {}

    // The next text; false when the memory ends before its NUL.
    bool next(std::string& text) {
        text.clear();
        for (;;) {
            if (at_ == limit_ && !extend()) return false;
            const char c = *at_++;
            if (c == '\0') return true;
            text += c;
        }
    }

private:
    bool extend() {
        MEMORY_BASIC_INFORMATION region;
        if (VirtualQuery(limit_, &region, sizeof region) != sizeof region) return false;
        if (!is_readable(region)) return false;
        limit_ = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        return true;
    }

    const char* at_;
    const char* limit_;
};

// Pieces of an extension list such as "mp3;mp2", upper-cased, empty ones left out.
std::vector<std::string> extension_pieces(const std::string& list) {
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = list.find(';', begin);
        const std::string piece = list.substr(begin, end - begin);
        if (!piece.empty()) pieces.push_back(upper_case(piece));
        if (end == std::string::npos) return pieces;
        begin = end + 1;
    }
}

template <typename Function>
Function library_export(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The number at the start of a module's answer: leading blanks and a sign allowed.
int leading_number(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }
int leading_number(const wchar_t* text) { return static_cast<int>(std::wcstol(text, nullptr, 10)); }

// The extended information key "length", in milliseconds; false when the module has no
// such export or does not answer. The key is a narrow text for both exports.
bool extended_length(const module& delegate, const std::string& path, int& length) {
    if (auto wide = library_export<winampGetExtendedFileInfoW_fn>(delegate.handle,
                                                                  "winampGetExtendedFileInfoW")) {
        wchar_t answer[32] = {};
        if (wide(to_wide(path).c_str(), "length", answer, 32) <= 0) return false;
        answer[31] = L'\0';
        length = leading_number(answer);
        return true;
    }
    if (auto narrow = library_export<winampGetExtendedFileInfo_fn>(delegate.handle,
                                                                   "winampGetExtendedFileInfo")) {
        char answer[1024] = {};
        if (narrow(path.c_str(), "length", answer, sizeof answer) <= 0) return false;
        answer[sizeof answer - 1] = '\0';
        length = leading_number(answer);
        return true;
    }
    return false;
}

}  // namespace

module::module(std::string library_path) :path(std::move(library_path)) {
    handle = LoadLibraryA(path.c_str());
    if (!handle) return;
    if (auto get_record = library_export<winampGetInModule2_fn>(handle, "winampGetInModule2")) {
        record = get_record();
    }
}

void module::release_library() {
    if (handle) FreeLibrary(handle);
    handle = nullptr;
    record = nullptr;
}

std::string module::description() const {
    return record && record->description ? record->description : "";
}

bool module::is_unicode() const { return record && (record->version & IN_UNICODE_MASK) != 0; }

std::string module::file_name() const { return path.substr(path.rfind('\\') + 1); }

int module::play(const std::string& audio_path) const {
    if (!is_unicode()) return record->Play(audio_path.c_str());
    const std::wstring wide = to_wide(audio_path);
    return record->Play(reinterpret_cast<const char*>(wide.c_str()));
}

// The title is not wanted, but a module may fill its buffer to the size the player
// promises, so it gets that size.
int module::file_length(const std::string& audio_path) const {
    int length = 0;
    // The title is not wanted, only room for it: on the stack, which is warm, rather than
    // a heap block of its size made and filled for every audio file.
    if (is_unicode()) {
        const std::wstring wide = to_wide(audio_path);
        wchar_t title[GETFILEINFO_TITLE_LENGTH];
        title[0] = L'\0';
        record->GetFileInfo(reinterpret_cast<const char*>(wide.c_str()),
                            reinterpret_cast<char*>(title), &length);
    } else {
        char title[GETFILEINFO_TITLE_LENGTH];
        title[0] = '\0';
        record->GetFileInfo(audio_path.c_str(), title, &length);
    }
    return length;
}

using choice_map = std::map<std::string, module*>;

// The choices in use are an immutable map, replaced whole by a commit, so find() reads it
// on any thread without a lock; every map published stays alive as long as the registry,
// for a reader that still holds an older one. Everything else is the main thread's: the
// scan (before anyone can find a module) and the dialog's pending choices and commits.
class modules::implementation {
public:
    void scan(const std::string& folder);
    void take_stored_choices(const std::set<std::string>& extensions);
    const choice_map& active_choices() const { return *active.load(std::memory_order_acquire); }
    void publish(choice_map next);

    std::vector<std::unique_ptr<module>> loaded;  // owns every module of the maps below
    std::multimap<std::string, module*> candidates;  // in the order the scan met them
    choice_map pending_choices;  // null: the choice "None"

private:
    const choice_map no_choices;
    std::vector<std::unique_ptr<const choice_map>> published;
    std::atomic<const choice_map*> active{&no_choices};
};

void modules::implementation::publish(choice_map next) {
    published.push_back(std::make_unique<const choice_map>(std::move(next)));
    active.store(published.back().get(), std::memory_order_release);
}

void modules::implementation::scan(const std::string& folder) {
    std::set<std::string> seen;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "in_*.dll").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = upper_case(entry.cFileName);
        if (name == own_library_name) continue;
        auto delegate = std::make_unique<module>(folder + name);
        if (!delegate->record || !delegate->record->FileExtensions) {
            delegate->release_library();
            continue;
        }
        text_walk walk(delegate->record->FileExtensions);
        std::string list;
        std::string description;
        while (walk.next(list) && !list.empty()) {
            for (const std::string& piece : extension_pieces(list)) {
                candidates.emplace(piece, delegate.get());
                seen.insert(piece);
            }
            if (!walk.next(description)) break;
        }
        loaded.push_back(std::move(delegate));
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    take_stored_choices(seen);
}

void modules::implementation::take_stored_choices(const std::set<std::string>& extensions) {
    choice_map stored_choices;
    for (const std::string& extension : extensions) {
        const std::string stored = config::instance().read_string(choice_section, extension);
        if (stored == no_module) continue;
        const auto range = candidates.equal_range(extension);
        module* chosen = range.first->second;
        for (auto candidate = range.first; candidate != range.second; ++candidate) {
            if (candidate->second->file_name() == stored) {
                chosen = candidate->second;
                break;
            }
        }
        stored_choices[extension] = chosen;
    }
    publish(std::move(stored_choices));
}

modules::modules() : implementation_(std::make_unique<implementation>()) {
    implementation_->scan(own_library_folder());
}

modules::~modules() = default;

// The registry's libraries stay loaded until the process ends. Releasing them when this
// library is unloaded would call FreeLibrary from its DLL detach, under the loader lock,
// which Windows forbids; releasing them earlier (at Quit) would leave the records and
// modules that playback, the file types page or a late call on another thread still hold
// pointing into freed memory. The player keeps its own references to the same libraries,
// so ours cost nothing. The registry itself is never destroyed either, so that a call on
// another thread while the process ends finds it whole.
modules& modules::instance() {
    static modules& registry = *new modules;
    return registry;
}

module* modules::find(const std::string& extension) const {
    const choice_map& active = implementation_->active_choices();
    const auto found = active.find(extension);
    return found == active.end() ? nullptr : found->second;
}

void modules::list_extensions(std::set<std::string>& extensions) const {
    for (const auto& candidate : implementation_->candidates) extensions.insert(candidate.first);
}

void modules::list_candidates(const std::string& extension, std::set<module*>& candidates) const {
    const auto range = implementation_->candidates.equal_range(extension);
    for (auto candidate = range.first; candidate != range.second; ++candidate) {
        candidates.insert(candidate->second);
    }
}

module* modules::chosen_module(const std::string& extension) const {
    const auto pending = implementation_->pending_choices.find(extension);
    if (pending != implementation_->pending_choices.end()) return pending->second;
    return find(extension);
}

// Only real changes are held, so that committing writes no key the user left alone.
void modules::choose_module(const std::string& extension, module* choice) {
    auto& pending = implementation_->pending_choices;
    const choice_map& in_use = implementation_->active_choices();
    const auto active = in_use.find(extension);
    const bool unchanged = active == in_use.end() ? choice == nullptr : active->second == choice;
    if (unchanged) {
        pending.erase(extension);
    } else {
        pending[extension] = choice;
    }
}

// The new choices are in force before the settings file is written.
void modules::commit_choices() {
    choice_map next = implementation_->active_choices();
    for (const auto& [extension, choice] : implementation_->pending_choices) {
        if (choice) {
            next[extension] = choice;
        } else {
            next.erase(extension);
        }
    }
    implementation_->publish(std::move(next));
    for (const auto& [extension, choice] : implementation_->pending_choices) {
        config::instance().write_string(choice_section, extension,
                                        choice ? choice->file_name() : no_module);
    }
    implementation_->pending_choices.clear();
}

void modules::discard_choices() { implementation_->pending_choices.clear(); }

int audio_length(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return -1;
    const module* delegate = modules::instance().find(upper_case(path.substr(dot + 1)));
    if (!delegate) return -1;
    int length = delegate->file_length(path);
    if (length < 0) extended_length(*delegate, path, length);
    // Plug-ins tell an unknown length in more ways than -1 (-1000 is common).
    return length < 0 ? -1 : length;
}

}  // namespace cue
