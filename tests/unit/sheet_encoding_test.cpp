// Real sheets in UTF-8 (with and without the mark) and in the ANSI code pages, read from
// disk under the code page they were written for: the same titles come out of each, in
// the code page the player's narrow texts use. Run once under Windows-1252 and once
// under Windows-1251 (LC_ALL=ru_RU.UTF-8).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "core/cue_reader.h"
#include "core/cue_scanner.h"
#include "corpus_files.h"
#include "fixture_audio.h"
#include "plugin/current_options.h"
#include "plugin/sheet_cache.h"
#include "registry_folder.h"

namespace {

// The text in the ANSI code page of this process, from UTF-8.
std::string ansi(const std::string& utf8) {
    wchar_t wide[1024] = {};
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide, 1024);
    char narrow[2048] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

class sheet_encoding : public ::testing::Test {
protected:
    // Copies a corpus sheet beside stand-ins for the audio files it names, read the way
    // the reader reads its FILE lines.
    std::string install(const std::string& relative, const std::string& as) {
        const std::string text = test::corpus_file(relative);
        EXPECT_FALSE(text.empty()) << relative;
        const std::string path = folder.write_file("music\\" + as, text);
        const cue::parsed_sheet parsed = cue::parse_sheet(text, path);
        for (const cue::parsed_track& t : parsed.tracks) {
            const std::string value(parsed.file_value(t));
            const cue::audio_location audio =
                cue::resolve_file_path(path, parsed.utf8 ? ansi(value) : value);
            std::ofstream(audio.directory + audio.file_name, std::ios::binary)
                << fixture::audio_file_of_ms(1000);
        }
        return path;
    }

    static cue::track track(const std::string& sheet, int n) {
        const cue::held_track record = cue::find_track(sheet, n);
        EXPECT_TRUE(record) << sheet << " track " << n;
        return record ? *record : cue::track{};
    }

    const host::player_folder& folder =
        test::lay_out({{"fixture_any_decoder.dll", "in_fixture.dll"}});
};

// Each group runs in the program built for its code page.
class cyrillic_code_page : public sheet_encoding {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 1251u) << "run with LC_ALL=ru_RU.UTF-8";
        SKIP_WITHOUT_CORPUS();
    }
};

class western_code_page : public sheet_encoding {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 1252u);
        SKIP_WITHOUT_CORPUS();
    }
};

TEST_F(cyrillic_code_page, russian_sheets_in_cp1251_and_utf8_read_alike) {
    const std::string sheets[] = {
        install("flacon+flacon/tests/data/ru_cp1251.cue", "ru_cp1251.cue"),
        install("flacon+flacon/tests/data/ru_utf8.cue", "ru_utf8.cue"),
        install("flacon+flacon/tests/data/ru_utf8_BOM.cue", "ru_utf8_BOM.cue"),
    };
    for (const std::string& sheet : sheets) {
        SCOPED_TRACE(sheet);
        const cue::track first = track(sheet, 1);
        EXPECT_EQ(first.title, ansi("Трек 01"));
        EXPECT_EQ(first.album, ansi("Альбом"));
        EXPECT_EQ(first.performer, ansi("Супер группа"));
        EXPECT_EQ(first.genre, "Rock & Roll");
        EXPECT_EQ(first.date, "2013");
        EXPECT_EQ(track(sheet, 2).date, "07.08.2010");
        EXPECT_EQ(cue::start_ms(track(sheet, 3)), 445560);
        EXPECT_EQ(cue::list_sheet_tracks(sheet), (std::vector<int>{1, 2, 3, 4}));
    }
}

TEST_F(western_code_page, western_sheets_in_cp1252_and_utf8) {
    const std::string latin = install(
        "justlaputa+cue-parser/test/cue/Paco de Luc\xC3\xAD" "a - Fuente y Caudal.eac.cue",
        "paco.cue");
    EXPECT_EQ(track(latin, 1).performer, "Paco de Luc\xED" "a");
    EXPECT_EQ(track(latin, 1).title, "Entre Dos Aguas (Rumba)");

    const std::string utf8 = install(
        "justlaputa+cue-parser/test/cue/Putumayo Presents Cafe\xCC\x81 Del Mundo.cue", "cafe.cue");
    const cue::track first = track(utf8, 1);
    // Converted from UTF-8: the accented letters arrive as their Windows-1252 bytes.
    EXPECT_EQ(first.album, ansi("Putumayo Presents: Café Del Mundo"));
    EXPECT_EQ(first.album.str().find('\xC3'), std::string::npos) << "no UTF-8 left in the text";
}

// The REM values a UTF-8 sheet gives all its tracks are converted like a track's own.
TEST_F(western_code_page, the_remarks_of_a_utf8_sheet_and_of_its_tracks_are_converted) {
    const std::string sheet = folder.write_file(
        "music\\remarks.cue",
        "REM GENRE \"Ch\xC3\xA2teau\"\nREM COMMENT \"Caf\xC3\xA9\"\nFILE \"a.wav\" WAVE\n"
        "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"
        "TRACK 02 AUDIO\nREM COMMENT \"Na\xC3\xAFve\"\nINDEX 01 00:01:00\n");
    folder.write_file("music\\a.wav", fixture::audio_file_of_ms(2000));
    const cue::track first = track(sheet, 1);
    const cue::track second = track(sheet, 2);
    EXPECT_EQ(first.genre, "Ch\xE2teau");
    EXPECT_EQ(first.comment, "Caf\xE9");
    EXPECT_EQ(second.genre, "Ch\xE2teau");
    EXPECT_EQ(second.comment, "Na\xEFve");
}

TEST_F(western_code_page, a_character_the_code_page_lacks_becomes_its_default_character) {
    // Its Japanese audio file name cannot be opened by narrow name here; the audio sits
    // beside the sheet under the sheet's own name, as rippers often leave it.
    cue::options changed = cue::current_options();
    changed.resolve_dead_files = true;
    cue::publish_options(changed);
    const std::string sheet =
        folder.write_file("music\\unicode.cue", test::corpus_file("gyng+rcue/test/fixtures/unicode.cue"));
    folder.write_file("music\\unicode.wav", fixture::audio_file_of_ms(1000));
    const cue::track first = track(sheet, 1);
    EXPECT_EQ(first.title, std::string(12, '?')) << "twelve characters, none cut";
    EXPECT_EQ(first.file_name, "unicode.wav");
    EXPECT_EQ(first.performer, "Shibayan");
}

}  // namespace
