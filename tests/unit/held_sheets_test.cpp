// The cache's sheets: the least recently used leaves first once their tracks take more
// than the bound, whatever their count.
#include "core/held_sheets.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

cue::held_sheet sheet_of(int tracks, const std::string& title = "T") {
    cue::sheet_track_map map;
    for (int n = 1; n <= tracks; ++n) {
        cue::track t;
        t.number = n;
        t.title = title;
        t.directory = "C:\\Music\\Some Performer\\Some Album\\";
        map.emplace(n, t);
    }
    cue::held_sheet sheet;
    sheet.tracks = std::make_shared<const cue::sheet_track_map>(std::move(map));
    return sheet;
}

TEST(held_sheets, the_least_recently_used_leaves_once_the_bound_is_passed) {
    const std::size_t one = cue::held_bytes("a.cue", sheet_of(10));
    cue::held_sheets sheets(3 * one);
    for (const char* path : {"a.cue", "b.cue", "c.cue"}) sheets.insert(path, sheet_of(10));
    EXPECT_EQ(sheets.bytes(), 3 * one);
    ASSERT_NE(sheets.find("a.cue"), nullptr);  // a is now used more recently than b
    sheets.insert("d.cue", sheet_of(10));
    EXPECT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets.find("b.cue"), nullptr);
    for (const char* path : {"a.cue", "c.cue", "d.cue"}) EXPECT_NE(sheets.find(path), nullptr) << path;

    // A sheet of many tracks pushes out as many small ones as it takes.
    sheets.insert("e.cue", sheet_of(20));
    EXPECT_EQ(sheets.size(), 2u);
    EXPECT_NE(sheets.find("e.cue"), nullptr);
    EXPECT_LE(sheets.bytes(), 3 * one);
}

TEST(held_sheets, long_texts_count_toward_the_bound) {
    const std::size_t short_titles = cue::held_bytes("a.cue", sheet_of(10));
    const std::size_t long_titles =
        cue::held_bytes("a.cue", sheet_of(10, std::string(200, 'x')));
    EXPECT_GE(long_titles, short_titles + 10 * 200);
    // So do the paths of the audio files a reading measured, one a track in some sheets.
    cue::held_sheet measured = sheet_of(10);
    for (int n = 0; n < 10; ++n) {
        measured.basis.measured_audio.emplace_back(std::string(200, 'a') + std::to_string(n),
                                                   cue::file_stamp{});
    }
    EXPECT_GE(cue::held_bytes("a.cue", measured), short_titles + 10 * 200);
}

// A text every track holds in one block counts once, also when the tracks holding it are
// not next to each other; equal texts in blocks of their own count each, as they take the
// memory each.
TEST(held_sheets, a_text_the_tracks_share_counts_once) {
    const std::string long_album(200, 'a');
    // Of ten tracks, the n-th holds block n % blocks of the album; 0: each its own.
    const auto with_album = [&long_album](int blocks) {
        cue::held_sheet sheet = sheet_of(10);
        cue::sheet_track_map map = *sheet.tracks;
        std::vector<cue::shared_text> albums;
        for (int b = 0; b < blocks; ++b) albums.emplace_back(long_album);
        for (auto& [number, t] : map) {
            t.album = blocks ? albums[number % blocks] : cue::shared_text(long_album);
        }
        sheet.tracks = std::make_shared<const cue::sheet_track_map>(std::move(map));
        return cue::held_bytes("a.cue", sheet);
    };
    const std::size_t without = cue::held_bytes("a.cue", sheet_of(10));
    const std::size_t one_block = with_album(1) - without;
    EXPECT_GE(one_block, 200u);
    for (const int blocks : {2, 3}) EXPECT_EQ(with_album(blocks), without + blocks * one_block);
    EXPECT_EQ(with_album(0), without + 10 * one_block);
}

TEST(held_sheets, a_held_sheet_stays_as_it_was_entered_until_erased) {
    cue::held_sheets sheets(1 << 20);
    cue::held_sheet first = sheet_of(1, "first");
    first.stamp = {10, 20};
    sheets.insert("a.cue", first);
    EXPECT_EQ(sheets.insert("a.cue", sheet_of(1, "second")).tracks->at(1).title, "first");
    EXPECT_EQ(sheets.find("a.cue")->stamp, (cue::file_stamp{10, 20}));
    sheets.erase("a.cue");
    EXPECT_EQ(sheets.find("a.cue"), nullptr);
    EXPECT_EQ(sheets.bytes(), 0u);
    sheets.erase("a.cue");  // erasing what is not held changes nothing
    EXPECT_EQ(sheets.size(), 0u);
}

TEST(held_sheets, a_sheet_over_the_bound_alone_is_still_held) {
    cue::held_sheets sheets(cue::held_bytes("a.cue", sheet_of(10)));
    sheets.insert("a.cue", sheet_of(10));
    sheets.insert("big.cue", sheet_of(100));
    EXPECT_EQ(sheets.size(), 1u);
    EXPECT_NE(sheets.find("big.cue"), nullptr);
    sheets.insert("a.cue", sheet_of(10));
    EXPECT_EQ(sheets.size(), 1u);
    EXPECT_NE(sheets.find("a.cue"), nullptr);
}

// A record handed out shares its reading: whatever becomes of the held sheet, the record
// stays as it was read (ASan sees a freed one), and the sheet held next is a reading of its own.
TEST(held_sheets, a_handed_out_record_outlives_its_sheet) {
    const std::string long_title(100, 'o');  // on the heap, not inside the string
    const struct {
        const char* how;
        void (*drop)(cue::held_sheets&);
    } ways[] = {
        {"erased", [](cue::held_sheets& s) { s.erase("a.cue"); }},
        {"cleared", [](cue::held_sheets& s) { s.clear(); }},
        {"evicted", [](cue::held_sheets& s) { s.insert("big.cue", sheet_of(200)); }},
    };
    for (const auto& way : ways) {
        cue::held_sheets sheets(cue::held_bytes("a.cue", sheet_of(10, long_title)) * 2);
        sheets.insert("a.cue", sheet_of(10, long_title));
        const cue::held_tracks& held = sheets.find("a.cue")->tracks;
        const cue::held_track record(held, &held->at(3));
        way.drop(sheets);
        ASSERT_EQ(sheets.find("a.cue"), nullptr) << way.how;
        sheets.insert("a.cue", sheet_of(10, "new"));
        EXPECT_EQ(record->title, long_title) << way.how;
        EXPECT_EQ(record->number, 3) << way.how;
        EXPECT_EQ(sheets.find("a.cue")->tracks->at(3).title, "new") << way.how;
    }
}

// Sheets entered, erased and cleared at random, over more paths than fit in a small
// index, are found exactly while they are held: an erased one leaves no gap that ends the
// search for another.
TEST(held_sheets, sheets_are_found_while_held_however_entries_come_and_go) {
    cue::held_sheets sheets(std::size_t{1} << 30);
    std::set<std::string> held;
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        const std::string path = "C:\\Music\\" + std::to_string(random() % 300) + ".cue";
        const unsigned what = random() % 100;
        if (what < 45) {
            sheets.insert(path, sheet_of(1));
            held.insert(path);
        } else if (what < 90) {
            sheets.erase(path);
            held.erase(path);
        } else if (what == 90) {
            sheets.clear();
            held.clear();
        }
        ASSERT_EQ(sheets.size(), held.size()) << "at " << step;
        if (step % 50 != 0) continue;
        for (int n = 0; n < 300; ++n) {
            const std::string any = "C:\\Music\\" + std::to_string(n) + ".cue";
            ASSERT_EQ(sheets.find(any) != nullptr, held.count(any) == 1) << any << " at " << step;
        }
    }
}

// The index a held sheet is entered with finds every record of its map, and nothing else,
// whether the numbers run without a gap, start late, leave gaps or lie far apart.
TEST(held_sheets, an_entered_sheet_finds_its_tracks_by_number) {
    const std::vector<int> numberings[] = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {5, 6, 7}, {1, 2, 4, 7, 8}, {3, 1}, {99},
        {}, {INT_MIN, -1, 0, INT_MAX}, {2, 3, 4, 90},
    };
    for (const std::vector<int>& numbers : numberings) {
        cue::sheet_track_map map;
        for (const int n : numbers) {
            cue::track t;
            t.number = n;
            map.emplace(n, t);
        }
        cue::held_sheet sheet;
        sheet.tracks = std::make_shared<const cue::sheet_track_map>(std::move(map));
        cue::held_sheets sheets(1 << 20);
        const cue::held_sheet& held = sheets.insert("a.cue", sheet);
        for (const int asked : {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 89, 90, 99,
                                100, INT_MAX}) {
            const auto in_map = held.tracks->find(asked);
            const cue::track* expected = in_map == held.tracks->end() ? nullptr : &in_map->second;
            EXPECT_EQ(held.by_number.find(asked), expected)
                << "track " << asked << " of a sheet of " << numbers.size();
        }
    }
}

}  // namespace

// Trust lasts the given time after a check, or after a check was asked for; a check (or an
// ask) another thread made after the caller read its clock counts as fresh (the difference
// must not wrap), and neither time ever moves back. Whether the sheet was found unchanged
// within a longer time counts the checks alone.
TEST(held_sheets, trust_runs_from_the_latest_check_or_ask) {
    const struct {
        std::uint64_t checked_at;
        std::uint64_t asked_at;
        std::uint64_t now;
        bool trusted;        // within 2000
        bool checked_within;  // within 4000
    } cases[] = {
        {1000, 0, 1000, true, true},   {1000, 0, 2999, true, true},
        {1000, 0, 3000, false, true},  {1000, 0, 4999, false, true},
        {1000, 0, 5000, false, false}, {1000, 0, 999, true, true},  // checked after `now`
        {0, 0, 1999, true, true},      {0, 0, 5000, false, false},
        {1000, 3500, 4000, true, true},   // asked for half a second ago
        {1000, 4500, 5500, true, false},  // asked for, but the check never came back
        {1000, 3500, 5500, false, false}, {1000, 6000, 5500, true, false},
    };
    for (const auto& c : cases) {
        cue::held_sheet sheet;
        sheet.checked_at = c.checked_at;
        sheet.check_asked_at = c.asked_at;
        EXPECT_EQ(sheet.trusted_at(c.now, 2000), c.trusted)
            << c.checked_at << ", asked " << c.asked_at << ", at " << c.now;
        EXPECT_EQ(sheet.checked_within(c.now, 4000), c.checked_within)
            << c.checked_at << " at " << c.now;
    }
    cue::held_sheet sheet;
    sheet.checked(5000);
    sheet.checked(4000);
    EXPECT_EQ(sheet.checked_at, 5000u);
    sheet.check_asked(7000);
    sheet.check_asked(6000);
    EXPECT_EQ(sheet.check_asked_at, 7000u);
}
