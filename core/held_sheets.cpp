#include "core/held_sheets.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace cue {

namespace {

// A heap block: the size asked for, with room for the heap's own header, rounded up.
constexpr std::size_t block(std::size_t asked) { return (asked + 2 * sizeof(void*) + 15) / 16 * 16; }

// Bytes a string keeps on the heap beside its own record.
std::size_t text_bytes(const std::string& text) {
    return text.capacity() > std::string().capacity() ? block(text.capacity() + 1) : 0;
}

// A track's own texts. The blocks of its shared ones are gathered, to be counted once,
// unless the track before held the same block in the same place, as it most often does.
std::size_t track_bytes(const track& t, const track* before,
                        std::vector<const shared_text*>& shared) {
    using field = shared_text track::*;
    for (const field text : {&track::album, &track::album_performer, &track::directory,
                             &track::file_name, &track::genre, &track::date, &track::comment}) {
        if ((t.*text).empty()) continue;
        if (before && (before->*text).block() == (t.*text).block()) continue;
        shared.push_back(&(t.*text));
    }
    return text_bytes(t.title) + text_bytes(t.performer);
}

// Each distinct block once, however many records hold it, found by sorting: a sheet whose
// every track has texts of its own is counted in n log n, not n squared, under the lock.
std::size_t shared_bytes(std::vector<const shared_text*>& shared) {
    std::sort(shared.begin(), shared.end(), [](const shared_text* a, const shared_text* b) {
        return std::less<const void*>()(a->block(), b->block());
    });
    std::size_t bytes = 0;
    const void* last = nullptr;
    for (const shared_text* text : shared) {
        if (text->block() == last) continue;
        last = text->block();
        bytes += block(shared_text::block_record_bytes) + text_bytes(text->str());
    }
    return bytes;
}

}  // namespace

std::size_t held_bytes(const std::string& sheet_path, const held_sheet& sheet) {
    // The list node of the entry, and its share of the index's slots (a hash, a flag and a
    // position each): up to four, as at most half are used and the block doubles. The block
    // does not shrink as sheets go, until the cache is cleared.
    std::size_t bytes = block(2 * sizeof(void*) + sizeof(std::string) + sizeof(held_sheet) +
                              sizeof(std::size_t)) +
                        4 * 3 * sizeof(void*);
    bytes += text_bytes(sheet_path);
    // The snapshot's one block: its counts, as a shared block made in place keeps them,
    // and the map's own record.
    bytes += block(sizeof(void*) + 2 * sizeof(int) + sizeof(sheet_track_map));
    // Its index of the tracks by number.
    if (!sheet.tracks->empty()) bytes += block(track_index::bytes_for(sheet.tracks->size()));
    std::vector<const shared_text*> shared;
    const track* before = nullptr;
    for (const auto& numbered : *sheet.tracks) {
        bytes += block(4 * sizeof(void*) + sizeof(numbered)) +
                 track_bytes(numbered.second, before, shared);
        before = &numbered.second;
    }
    bytes += shared_bytes(shared);
    const auto& measured = sheet.basis.measured_audio;
    if (!measured.empty()) bytes += block(measured.size() * sizeof(measured.front()));
    for (const auto& audio : measured) bytes += text_bytes(audio.first);
    return bytes;
}

held_sheet* held_sheets::find(std::string_view sheet_path) {
    const position* found = index_.find(sheet_path);
    if (!found) return nullptr;
    order_.splice(order_.begin(), order_, *found);
    return &(*found)->sheet;
}

held_sheet& held_sheets::insert(const std::string& sheet_path, held_sheet sheet) {
    if (held_sheet* held = find(sheet_path)) return *held;
    const std::size_t bytes = held_bytes(sheet_path, sheet);
    sheet.by_number = track_index(*sheet.tracks);
    // A failure to grow the index leaves nothing half entered.
    index_.make_room();
    order_.push_front(entry{sheet_path, std::move(sheet), bytes});
    index_.insert(order_.begin());
    bytes_ += bytes;
    while (bytes_ > bound_ && order_.size() > 1) remove(std::prev(order_.end()));
    return order_.front().sheet;
}

void held_sheets::erase(std::string_view sheet_path) {
    if (const position* found = index_.find(sheet_path)) remove(*found);
}

void held_sheets::clear() {
    index_.clear();
    order_.clear();
    bytes_ = 0;
}

void held_sheets::remove(position at) {
    bytes_ -= at->bytes;
    index_.erase(at->path);
    order_.erase(at);
}

}  // namespace cue
