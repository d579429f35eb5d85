#include "core/title_format.h"

#include <gtest/gtest.h>

namespace {

cue::track record_of(const char* artist, const char* title, const char* album, int number) {
    cue::track record;
    record.performer = artist;
    record.title = title;
    record.album = album;
    record.number = number;
    record.file_name = "x.wav";
    return record;
}

TEST(format_title, patterns_and_their_expansions) {
    const struct {
        const char* pattern;
        cue::track record;
        const char* result;
    } cases[] = {
        {"%artist% - %title%", record_of("A", "T", "B", 1), "A - T"},
        {"%artist% - %title%", record_of("A", "", "B", 1), "A - Unknown"},
        {"%artist% - %album  - %%title%", record_of("A", "T", "B", 1), "A - B - T"},
        {"%artist% - %album  - %%title%", record_of("A", "T", "", 1), "A - T"},
        {"%track%. %title%", record_of("A", "T", "B", 7), "7. T"},
        {"%Artist%", record_of("A", "T", "B", 1), "Unknown"},
        {"%%", record_of("A", "T", "B", 1), "Unknown"},
        {"100%", record_of("A", "T", "B", 1), "100"},
        {"%artist text", record_of("A", "T", "B", 1), "A"},
        {"%artist text", record_of("", "T", "B", 1), ""},
        {"%file%", record_of("A", "T", "B", 1), "x.wav"},
        {"[%album  (live)%] %title%", record_of("A", "T", "B", 1), "[B (live)] T"},
        {"[%album  (live)%] %title%", record_of("A", "T", "", 1), "[] T"},
        {"no placeholders", record_of("A", "T", "B", 1), "no placeholders"},
        {"", record_of("A", "T", "B", 1), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cue::format_title(c.record, c.pattern), c.result) << c.pattern;
    }
}

TEST(format_title, a_record_with_initial_values) {
    const cue::track initial;
    EXPECT_EQ(cue::format_title(initial, "%artist%|%title%|%album%|%file%|%track%"),
              "Unknown|Unknown|Unknown|Unknown|1");
}

}  // namespace
