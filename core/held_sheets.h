// The sheets the cache holds, bounded by the memory their tracks take rather than by a
// count: the least recently used leaves first. Each keeps the stamp its file had when it
// was read, when that stamp was last found unchanged and when a check of it was last asked
// for, so that a caller can tell a sheet worth checking from one still trusted. A
// reading's tracks are shared and never changed: a handle to them stays good after the
// sheet leaves or is read again, which makes a new snapshot. Not guarded: its owner locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text_index.h"
#include "core/track.h"
#include "core/track_index.h"

namespace cue {

using sheet_track_map = std::map<int, track>;
using held_tracks = std::shared_ptr<const sheet_track_map>;
// One record of a held_tracks snapshot, sharing its ownership.
using held_track = std::shared_ptr<const track>;

// What tells a file's content changed without reading it.
struct file_stamp {
    std::uint64_t size = 0;
    std::uint64_t write_time = 0;

    bool operator==(const file_stamp& other) const {
        return size == other.size && write_time == other.write_time;
    }
    bool operator!=(const file_stamp& other) const { return !(*this == other); }
};

// What a reading of a sheet rests on besides the sheet's own bytes: the audio files whose
// lengths it measured (a file still being copied grows), and whether an audio file it
// names was missing (it may turn up: a drive mounted late, an album being copied).
struct reading_basis {
    std::vector<std::pair<std::string, file_stamp>> measured_audio;
    bool audio_missing = false;
};

struct held_sheet {
    // What a look-up reads first, together.
    held_tracks tracks;  // never null
    track_index by_number;  // of tracks; made when the sheet is entered
    std::uint64_t checked_at = 0;  // read or last found unchanged; ms on the owner's clock
    std::uint64_t check_asked_at = 0;  // a check asked for then may still be under way
    file_stamp stamp;
    reading_basis basis;

    // Found unchanged less than `ms` before now. A caller reads its clock before it takes
    // the owner's lock, so another thread may have checked the sheet after `now`: that
    // check is as good as one made just now.
    bool checked_within(std::uint64_t now, std::uint64_t ms) const {
        return recent(checked_at, now, ms);
    }
    // Found unchanged, or a check of it asked for, less than `trusted_ms` before now.
    bool trusted_at(std::uint64_t now, std::uint64_t trusted_ms) const {
        return checked_within(now, trusted_ms) || recent(check_asked_at, now, trusted_ms);
    }
    // A check found the file unchanged at `now`; a later one stands.
    void checked(std::uint64_t now) {
        if (now > checked_at) checked_at = now;
    }
    void check_asked(std::uint64_t now) {
        if (now > check_asked_at) check_asked_at = now;
    }

private:
    static bool recent(std::uint64_t at, std::uint64_t now, std::uint64_t ms) {
        return now < at || now - at < ms;
    }
};

// The heap bytes a held sheet costs: its path, its entry, its snapshot, every track and
// every measured audio file with the texts that do not fit inside a string, rounded as a
// heap rounds its blocks.
std::size_t held_bytes(const std::string& sheet_path, const held_sheet& sheet);

class held_sheets {
public:
    explicit held_sheets(std::size_t byte_bound) : bound_(byte_bound) {}
    held_sheets(const held_sheets&) = delete;
    held_sheets& operator=(const held_sheets&) = delete;

    // The sheet, now the most recently used; null when it is not held.
    held_sheet* find(std::string_view sheet_path);
    // Holds the sheet, with an index of its tracks, unless it is held already, in which
    // case the held one stays. Then the least recently used others leave until the bound
    // is kept; the sheet entered stays even when it alone is over the bound.
    held_sheet& insert(const std::string& sheet_path, held_sheet sheet);
    void erase(std::string_view sheet_path);
    void clear();

    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return order_.size(); }

private:
    struct entry {
        std::string path;
        held_sheet sheet;
        std::size_t bytes;
    };
    using position = std::list<entry>::iterator;
    struct path_of {
        std::string_view operator()(position at) const { return at->path; }
    };

    void remove(position at);

    std::size_t bound_;
    std::size_t bytes_ = 0;
    std::list<entry> order_;  // the most recently used first
    text_index<position, path_of> index_;
};

}  // namespace cue
