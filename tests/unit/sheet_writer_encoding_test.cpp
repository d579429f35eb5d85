// A saved title and performer keep the sheet's encoding: a UTF-8 sheet stays UTF-8, with
// its byte order mark if it had one; an ANSI sheet stays ANSI. Under Windows-1251, where
// the dialog's texts are Cyrillic ANSI.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "player_folder.h"
#include "plugin/sheet_writer.h"

namespace {

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(sheet_writer_encoding, the_sheet_keeps_its_encoding) {
    ASSERT_EQ(GetACP(), 1251u) << "run with LC_ALL=ru_RU.UTF-8";
    const std::string privet_ansi = "\xCF\xF0\xE8\xE2\xE5\xF2";                      // "Привет"
    const std::string privet_utf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    const std::string album_utf8 = "\xD0\x90\xD0\xBB\xD1\x8C\xD0\xB1\xD0\xBE\xD0\xBC";  // "Альбом"
    const std::string album_ansi = "\xC0\xEB\xFC\xE1\xEE\xEC";
    const struct {
        const char* name;
        std::string sheet;
        std::string expected;
    } cases[] = {
        {"UTF-8 with its mark",
         "\xEF\xBB\xBFTITLE \"" + album_utf8 + "\"\r\nTRACK 01 AUDIO\r\n",
         "\xEF\xBB\xBFTITLE \"" + album_utf8 + "\"\r\nTRACK 01 AUDIO\r\n    TITLE \"" +
             privet_utf8 + "\"\r\n    PERFORMER \"" + privet_utf8 + "\"\r\n"},
        {"UTF-8 without a mark", "TITLE \"" + album_utf8 + "\"\r\nTRACK 01 AUDIO\r\n",
         "TITLE \"" + album_utf8 + "\"\r\nTRACK 01 AUDIO\r\n    TITLE \"" + privet_utf8 +
             "\"\r\n    PERFORMER \"" + privet_utf8 + "\"\r\n"},
        {"Windows-1251", "TITLE \"" + album_ansi + "\"\r\nTRACK 01 AUDIO\r\n",
         "TITLE \"" + album_ansi + "\"\r\nTRACK 01 AUDIO\r\n    TITLE \"" + privet_ansi +
             "\"\r\n    PERFORMER \"" + privet_ansi + "\"\r\n"},
        {"ASCII", "TRACK 01 AUDIO\r\n",
         "TRACK 01 AUDIO\r\n    TITLE \"" + privet_ansi + "\"\r\n    PERFORMER \"" + privet_ansi +
             "\"\r\n"},
    };
    host::player_folder folder;
    for (const auto& c : cases) {
        const std::string path = folder.write_file(std::string(c.name) + ".cue", c.sheet);
        ASSERT_TRUE(cue::update_sheet_track(path, privet_ansi, privet_ansi, 1)) << c.name;
        EXPECT_EQ(bytes_of(path), c.expected) << c.name;
    }
}

}  // namespace
