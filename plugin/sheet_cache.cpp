#include "plugin/sheet_cache.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "core/cue_reader.h"
#include "platform/file_bytes.h"
#include "plugin/sheet_resolver.h"

namespace cue {

namespace {

using track_map = std::map<int, track>;

std::mutex cache_lock;
std::map<std::string, track_map> sheet_cache;
std::deque<std::string> sheet_cache_order;
// Counts forget_sheet calls: a resolution that began before one may have read the sheet
// before it was rewritten, so its tracks answer the caller but are not kept.
unsigned long long forgotten = 0;

// The sheets this thread is resolving, innermost first. A delegate asked for a length may
// call the player, which asks us about a track of that very sheet: the answer is "not
// found" rather than a second resolution inside the first.
struct resolution {
    const std::string& sheet_path;
    const resolution* outer;
};
thread_local const resolution* resolving = nullptr;

bool is_resolving(const std::string& sheet_path) {
    for (const resolution* r = resolving; r; r = r->outer) {
        if (r->sheet_path == sheet_path) return true;
    }
    return false;
}

class resolution_scope {
public:
    explicit resolution_scope(const std::string& sheet_path) : entry_{sheet_path, resolving} {
        resolving = &entry_;
    }
    ~resolution_scope() { resolving = entry_.outer; }
    resolution_scope(const resolution_scope&) = delete;
    resolution_scope& operator=(const resolution_scope&) = delete;

private:
    resolution entry_;
};

// Under the lock. A sheet another thread entered meanwhile stays as it was entered.
const track_map& insert_sheet(const std::string& sheet_path, track_map tracks) {
    const auto entered = sheet_cache.emplace(sheet_path, std::move(tracks));
    if (entered.second) {
        sheet_cache_order.push_back(sheet_path);
        if (sheet_cache.size() > sheet_cache_limit) {
            sheet_cache.erase(sheet_cache_order.front());
            sheet_cache_order.pop_front();
        }
    }
    return entered.first->second;
}

// Calls use(tracks) under the lock with the sheet's held tracks, resolving the sheet
// first, outside the lock, when it is not held. A sheet without tracks is held like any
// other; one whose file cannot be opened is not held. False when the sheet has no tracks.
template <class Use>
bool with_sheet(const std::string& sheet_path, Use use) {
    if (sheet_path.empty()) return false;
    unsigned long long forgotten_before = 0;
    {
        std::lock_guard<std::mutex> hold(cache_lock);
        const auto held = sheet_cache.find(sheet_path);
        if (held != sheet_cache.end()) return use(held->second);
        forgotten_before = forgotten;
    }
    if (is_resolving(sheet_path)) return false;
    std::optional<track_map> tracks;
    {
        resolution_scope scope(sheet_path);
        tracks = resolve_sheet(sheet_path);
    }
    if (!tracks) return false;
    std::lock_guard<std::mutex> hold(cache_lock);
    if (forgotten != forgotten_before) return use(*tracks);
    return use(insert_sheet(sheet_path, std::move(*tracks)));
}

}  // namespace

bool find_track(const std::string& sheet_path, track& record) {
    const int number = record.number;
    return with_sheet(sheet_path, [&record, number](const track_map& tracks) {
        const auto found = tracks.find(number);
        if (found == tracks.end()) return false;
        record = found->second;
        return true;
    });
}

std::optional<std::map<int, track>> sheet_tracks(const std::string& sheet_path) {
    std::optional<track_map> copy;
    with_sheet(sheet_path, [&copy](const track_map& tracks) {
        if (tracks.count(1) == 0) return false;
        copy = tracks;
        return true;
    });
    return copy;
}

std::vector<int> list_sheet_tracks(const std::string& sheet_path) {
    std::string bytes;
    if (read_file_bytes(sheet_path, max_sheet_bytes, bytes) != file_read::read) return {};
    return list_track_numbers(bytes);
}

void forget_sheet(const std::string& sheet_path) {
    std::lock_guard<std::mutex> hold(cache_lock);
    ++forgotten;
    sheet_cache.erase(sheet_path);
    const auto entry = std::find(sheet_cache_order.begin(), sheet_cache_order.end(), sheet_path);
    if (entry != sheet_cache_order.end()) sheet_cache_order.erase(entry);
}

}  // namespace cue
