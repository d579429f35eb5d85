#include "core/held_sheets.h"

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

// A shared text's block, once however many records of the sheet hold it.
std::size_t shared_bytes(const shared_text& text, std::vector<const void*>& counted) {
    if (text.empty()) return 0;
    for (const void* seen : counted) {
        if (seen == text.block()) return 0;
    }
    counted.push_back(text.block());
    return block(shared_text::block_record_bytes) + text_bytes(text.str());
}

std::size_t track_bytes(const track& t, std::vector<const void*>& counted) {
    std::size_t bytes = text_bytes(t.title) + text_bytes(t.performer);
    for (const shared_text* text : {&t.album, &t.album_performer, &t.directory, &t.file_name,
                                    &t.genre, &t.date, &t.comment}) {
        bytes += shared_bytes(*text, counted);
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
    std::vector<const void*> counted;
    for (const auto& numbered : *sheet.tracks) {
        bytes += block(4 * sizeof(void*) + sizeof(numbered)) + track_bytes(numbered.second, counted);
    }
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
