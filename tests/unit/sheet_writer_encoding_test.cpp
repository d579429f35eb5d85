// A saved title or performer keeps the sheet's encoding: a UTF-8 sheet stays UTF-8, with
// its byte order mark if it had one, and keeps every text the code page lacks; an ANSI
// sheet stays ANSI, unless it is ASCII apart from the new text and the code page cannot
// hold that text or would make the sheet read as UTF-8 next time. What cannot be saved as
// typed is refused with a message, the sheet untouched. Under Windows-1251.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "message_boxes.h"
#include "player_folder.h"
#include "plugin/sheet_writer.h"

namespace {

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string privet_ansi = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет"
const std::string privet_utf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
const std::string album_utf8 = "\xD0\x90\xD0\xBB\xD1\x8C\xD0\xB1\xD0\xBE\xD0\xBC";  // "Альбом"
const std::string album_ansi = "\xC0\xEB\xFC\xE1\xEE\xEC";
const std::string miku_utf8 = "\xE5\x88\x9D\xE9\x9F\xB3\xE3\x83\x9F\xE3\x82\xAF";  // "初音ミク"
// "Рё" in Windows-1251 is D0 B8, which is also UTF-8 for "и".
const std::string r_yo_ansi = "\xD0\xB8";
const std::string r_yo_utf8 = "\xD0\xA0\xD1\x91";

// Each sheet's track is placed by an INDEX line at its end, in the sheet's own line ends.
std::string with_index(const std::string& sheet) {
    const bool crlf = sheet.size() >= 2 && sheet.compare(sheet.size() - 2, 2, "\r\n") == 0;
    return sheet + (crlf ? "  INDEX 01 00:00:00\r\n" : "  INDEX 01 00:00:00\n");
}

cue::track_edit edit_of(const std::string& sheet, std::optional<std::wstring> title,
                        std::optional<std::wstring> performer) {
    cue::track_edit edit;
    edit.number = 1;
    edit.sheet_offset = sheet.find("TRACK 01");
    edit.title = std::move(title);
    edit.performer = std::move(performer);
    return edit;
}

class sheet_writer_encoding : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetACP(), 1251u) << "run with LC_ALL=ru_RU.UTF-8"; }
    host::player_folder folder;
};

TEST_F(sheet_writer_encoding, the_sheet_keeps_its_encoding) {
    const struct {
        const char* name;
        std::string sheet;
        std::optional<std::wstring> title;
        std::optional<std::wstring> performer;
        std::string expected;
    } cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBFTITLE \"" + album_utf8 + "\"\r\nTRACK 01 AUDIO\r\n",
         L"Привет", L"Привет",
         "\xEF\xBB\xBFTITLE \"" + album_utf8 + "\"\r\nTRACK 01 AUDIO\r\n    TITLE \"" +
             privet_utf8 + "\"\r\n    PERFORMER \"" + privet_utf8 + "\"\r\n"},
        {"UTF-8 without a mark", "TITLE \"" + album_utf8 + "\"\r\nTRACK 01 AUDIO\r\n", L"Привет",
         L"Привет",
         "TITLE \"" + album_utf8 + "\"\r\nTRACK 01 AUDIO\r\n    TITLE \"" + privet_utf8 +
             "\"\r\n    PERFORMER \"" + privet_utf8 + "\"\r\n"},
        {"UTF-8 keeps what the code page lacks",
         "TRACK 01 AUDIO\r\n  TITLE \"x\"\r\n  PERFORMER \"" + miku_utf8 + "\"\r\n",
         L"Вторая — café", std::nullopt,
         "TRACK 01 AUDIO\r\n    TITLE \"\xD0\x92\xD1\x82\xD0\xBE\xD1\x80\xD0\xB0\xD1\x8F "
         "\xE2\x80\x94 caf\xC3\xA9\"\r\n  PERFORMER \"" + miku_utf8 + "\"\r\n"},
        {"Windows-1251", "TITLE \"" + album_ansi + "\"\r\nTRACK 01 AUDIO\r\n", L"Привет",
         L"Привет",
         "TITLE \"" + album_ansi + "\"\r\nTRACK 01 AUDIO\r\n    TITLE \"" + privet_ansi +
             "\"\r\n    PERFORMER \"" + privet_ansi + "\"\r\n"},
        {"ASCII", "TRACK 01 AUDIO\r\n", L"Привет", L"Привет",
         "TRACK 01 AUDIO\r\n    TITLE \"" + privet_ansi + "\"\r\n    PERFORMER \"" + privet_ansi +
             "\"\r\n"},
        {"ASCII with a text the code page lacks", "TRACK 01 AUDIO\n", L"初音ミク", std::nullopt,
         "TRACK 01 AUDIO\n    TITLE \"" + miku_utf8 + "\"\n"},
        {"ASCII with a text whose ANSI bytes look like UTF-8", "TRACK 01 AUDIO\n", L"Рё",
         std::nullopt, "TRACK 01 AUDIO\n    TITLE \"" + r_yo_utf8 + "\"\n"},
    };
    for (const auto& c : cases) {
        const std::string sheet = with_index(c.sheet);
        const std::string path = folder.write_file(std::string(c.name) + ".cue", sheet);
        ASSERT_TRUE(cue::update_sheet_track(path, edit_of(sheet, c.title, c.performer)))
            << c.name;
        EXPECT_EQ(bytes_of(path), with_index(c.expected)) << c.name;
    }
}

const char no_quote[] =
    "A title or performer cannot contain a double quote (\") or a line break: a CUE sheet "
    "has no way to write one. Nothing was saved.";
const char not_in_code_page[] =
    "The sheet is in the system's code page, and the text as typed cannot be saved in it "
    "without changing how the sheet reads. Nothing was saved.";

TEST_F(sheet_writer_encoding, what_cannot_be_saved_as_typed_is_refused) {
    const std::string ansi_sheet = "TITLE \"" + album_ansi + "\"\r\nTRACK 01 AUDIO\r\n";
    const struct {
        const char* name;
        std::string sheet;
        std::wstring title;
        const char* message;
    } cases[] = {
        {"a double quote", "TRACK 01 AUDIO\nTITLE \"x\"\n", L"The \"Best\" of it", no_quote},
        {"a line break", "TRACK 01 AUDIO\n", L"one\r\ntwo", no_quote},
        {"a text the code page lacks", ansi_sheet, L"初音ミク", not_in_code_page},
        // The album's bytes read as UTF-8 too; only the old title told the sheet was not.
        {"a sheet that would read as UTF-8",
         "TITLE \"" + r_yo_ansi + "\"\r\nTRACK 01 AUDIO\r\n  TITLE \"\xC6\"\r\n", L"Рё",
         not_in_code_page},
    };
    for (const auto& c : cases) {
        const std::string sheet = with_index(c.sheet);
        const std::string path = folder.write_file(std::string(c.name) + ".cue", sheet);
        host::message_box_answerer answerer;
        EXPECT_FALSE(cue::update_sheet_track(path, edit_of(sheet, c.title, std::nullopt)))
            << c.name;
        const auto boxes = answerer.wait_for(1);
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].caption, "Quorvel") << c.name;
        EXPECT_EQ(boxes[0].text, c.message) << c.name;
        EXPECT_EQ(bytes_of(path), sheet) << c.name;
    }
}

}  // namespace
