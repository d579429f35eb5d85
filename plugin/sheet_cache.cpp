#include "plugin/sheet_cache.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <mutex>

#include "core/cue_reader.h"
#include "platform/delegate_modules.h"
#include "platform/text_conversion.h"
#include "plugin/current_options.h"
#include "plugin/missing_audio.h"

namespace cue {

namespace {

std::mutex cache_lock;
std::map<std::string, std::map<int, data>> sheet_cache;
std::deque<std::string> sheet_cache_order;

void store_track(const std::string& sheet_path, data record) {
    auto entered = sheet_cache.emplace(sheet_path, std::map<int, data>());
    if (entered.second) {
        sheet_cache_order.push_back(sheet_path);
        if (sheet_cache.size() > sheet_cache_limit) {
            sheet_cache.erase(sheet_cache_order.front());
            sheet_cache_order.pop_front();
        }
    }
    if (record.performer.empty()) record.performer = record.album_performer;
    const int number = record.number;
    entered.first->second.emplace(number, std::move(record));
}

void read_sheet_file(const std::string& sheet_path) {
    std::ifstream in(sheet_path, std::ios::binary);
    if (!in) return;
    sheet_reader_hooks hooks;
    hooks.check_audio_file = check_audio_file;
    hooks.audio_length = audio_length;
    hooks.store = [&sheet_path](const data& record) { store_track(sheet_path, record); };
    // Only then does the reader look over the sheet's FILE lines for this search first.
    if (current_options().resolve_dead_files) {
        hooks.find_sheet_named_audio = [&sheet_path](data& record) {
            return find_sheet_named_audio(record, sheet_path);
        };
    }
    hooks.to_ansi = utf8_to_ansi;
    read_sheet(in, sheet_path, hooks);
}

bool find_held_track(const std::string& sheet_path, data& record, bool& held) {
    const auto sheet = sheet_cache.find(sheet_path);
    held = sheet != sheet_cache.end();
    if (!held) return false;
    const auto track = sheet->second.find(record.number);
    if (track == sheet->second.end()) return false;
    record = track->second;
    return true;
}

bool find_track_locked(const std::string& sheet_path, data& record) {
    if (sheet_path.empty()) return false;
    bool held = false;
    if (find_held_track(sheet_path, record, held)) return true;
    if (held) return false;  // a held sheet is not read again
    read_sheet_file(sheet_path);
    return find_held_track(sheet_path, record, held);
}

}  // namespace

bool find_track(const std::string& sheet_path, data& record) {
    std::lock_guard<std::mutex> hold(cache_lock);
    return find_track_locked(sheet_path, record);
}

std::optional<std::map<int, data>> sheet_tracks(const std::string& sheet_path) {
    std::lock_guard<std::mutex> hold(cache_lock);
    data first;
    if (!find_track_locked(sheet_path, first)) return std::nullopt;
    return sheet_cache.at(sheet_path);
}

std::vector<int> list_sheet_tracks(const std::string& sheet_path) {
    std::ifstream in(sheet_path, std::ios::binary);
    if (!in) return {};
    return list_track_numbers(in);
}

void forget_sheet(const std::string& sheet_path) {
    std::lock_guard<std::mutex> hold(cache_lock);
    sheet_cache.erase(sheet_path);
    const auto entry = std::find(sheet_cache_order.begin(), sheet_cache_order.end(), sheet_path);
    if (entry != sheet_cache_order.end()) sheet_cache_order.erase(entry);
}

}  // namespace cue
