// What the player shows for its entries and what its media library reads of them: the
// titles and lengths of GetFileInfo and the values of winampGetExtendedFileInfo, from
// the plug-in as built, with sheets and audio files on disk.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "fixture_audio.h"
#include "flac_bytes.h"
#include "player.h"
#include "player_folder.h"
#include "plugin/sheet_cache.h"  // the trust and the grace

namespace {

const char sheet_text[] =
    "PERFORMER \"The Band\"\r\n"
    "TITLE \"The Album\"\r\n"
    "FILE \"album.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    PERFORMER \"Guest\"\r\n"
    "    INDEX 01 00:07:00\r\n"
    "  TRACK 03 AUDIO\r\n    INDEX 01 00:15:00\r\n";

class file_info : public ::testing::Test {
protected:
    void SetUp() override {
        folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
        folder.set_setting("quorvel", "title_format", "%track%. %artist% - %title%");
        sheet = folder.write_file("music\\album.cue", sheet_text);
        folder.write_file("music\\album.wav", fixture::audio_file_of_ms(30000));
        player = std::make_unique<host::player>(folder);
        extended = reinterpret_cast<winampGetExtendedFileInfo_fn>(reinterpret_cast<void*>(
            GetProcAddress(player->input("in_quorvel.dll")->library, "winampGetExtendedFileInfo")));
        ASSERT_NE(extended, nullptr);
    }

    struct shown {
        std::string title;
        int length;
    };
    // Both outputs start as markers, so that an untouched one shows.
    shown info(const char* name) {
        char title[GETFILEINFO_TITLE_LENGTH] = "untouched";
        int length = -12345;
        player->quorvel().GetFileInfo(name, title, &length);
        return {title, length};
    }

    struct key_case {
        std::string name;
        const char* key;
        int result;
        const char* value;  // "untouched" when nothing may be written
    };
    void expect_answers(const std::vector<key_case>& cases) const {
        for (const auto& c : cases) {
            char value[64] = "untouched";
            EXPECT_EQ(extended(c.name.c_str(), c.key, value, sizeof value), c.result)
                << c.name << " " << c.key;
            EXPECT_STREQ(value, c.value) << c.name << " " << c.key;
        }
    }

    host::player_folder folder;
    std::string sheet;
    std::unique_ptr<host::player> player;
    winampGetExtendedFileInfo_fn extended = nullptr;
};

TEST_F(file_info, playlist_entries_show_performer_title_and_length) {
    const struct {
        std::string name;
        const char* title;
        int length;
    } cases[] = {
        {sheet + ",1", "The Band - One", 7000},
        {sheet + ",2", "Guest - Two", 8000},
        {sheet + ",3", "The Band - ", 15000},
        {sheet, "The Band - The Album", 30000},
        {sheet + ",9", "untouched", -12345},
        {folder.root() + "music\\none.cue,1", "untouched", -12345},
    };
    for (const auto& c : cases) {
        const shown s = info(c.name.c_str());
        EXPECT_EQ(s.title, c.title) << c.name;
        EXPECT_EQ(s.length, c.length) << c.name;
    }
    // Absent outputs are not written.
    player->quorvel().GetFileInfo((sheet + ",1").c_str(), nullptr, nullptr);
}

TEST_F(file_info, a_comma_and_digits_in_a_sheets_folder_or_name_leave_it_a_whole_sheet) {
    for (const std::string folder_name : {"Vivaldi, 4 Seasons\\", "Live,1999\\"}) {
        const std::string relative = "music\\" + folder_name;
        folder.write_file(relative + "album.wav", fixture::audio_file_of_ms(30000));
        for (const std::string sheet_name : {"Album.cue", "Vol,2.cue", "Live,1999.cue"}) {
            const std::string path = folder.write_file(relative + sheet_name, sheet_text);
            const shown whole = info(path.c_str());
            EXPECT_EQ(whole.title, "The Band - The Album") << path;
            EXPECT_EQ(whole.length, 30000) << path;
            EXPECT_EQ(info((path + ",2").c_str()).title, "Guest - Two") << path;

            player->playlist() = {path};
            EXPECT_EQ(player->play(0), 1) << path;
            const std::vector<std::string> tracks = {path + ",1", path + ",2", path + ",3"};
            EXPECT_TRUE(player->run_until([&] { return player->playlist() == tracks; }, 2000))
                << path;
        }
    }
}

// A FLAC file with one track and its title tag.
std::string flac_titled(const std::string& title) {
    using namespace fixture;
    return "fLaC" + flac_block(flac_streaminfo, flac_streaminfo_body(44100, 44100 * 20)) +
           flac_block(flac_cuesheet, flac_cuesheet_body({{0, 1, {{0, 1}}}, {44100 * 20, 170, {}}})) +
           flac_block(flac_vorbis_comment, flac_comment_body({"ARTIST=Band", "TITLE1=" + title}),
                      true);
}

// The DLL reads a FLAC file's blocks itself: it passes over pictures of many megabytes to
// the CUESHEET and the tags behind them, and a file cut anywhere in its metadata (a copy
// still being made) has no tracks.
TEST_F(file_info, a_flac_file_is_read_past_its_pictures_and_not_when_cut) {
    const std::string whole = folder.write_file("music\\pictures.flac", "");
    fixture::write_pieces(whole, fixture::flac_with_large_pictures());
    const shown two = info((whole + ",2").c_str());
    EXPECT_EQ(two.title, " - Two");
    EXPECT_EQ(two.length, 330000);

    std::vector<fixture::file_piece> pieces = fixture::flac_with_large_pictures();
    std::string bytes;  // the file's bytes up to the last block, pictures included
    for (const fixture::file_piece& piece : pieces) {
        bytes += piece.bytes;
        bytes.append(static_cast<std::size_t>(piece.zeros), '\0');
    }
    const std::size_t metadata_end = bytes.rfind("\xFF\xF8");
    ASSERT_NE(metadata_end, std::string::npos);
    const std::size_t second_picture = pieces[0].bytes.size() + pieces[0].zeros;
    for (const std::size_t cut : {std::size_t{6}, std::size_t{100}, second_picture + 40,
                                  second_picture + pieces[1].bytes.size() + 1000,
                                  metadata_end - 1}) {
        const std::string name = "music\\cut " + std::to_string(cut) + ".flac";
        const std::string path = folder.write_file(name, bytes.substr(0, cut));
        EXPECT_EQ(info((path + ",1").c_str()).title, "untouched") << "cut at " << cut;
    }
}

// The cache trusts a held sheet for two seconds, then looks at its file's size and time:
// another program's edit shows within two and a half seconds, and a sheet removed from
// the disk takes its tracks with it. The second edit keeps the size, so that only the
// last-write time tells it.
TEST_F(file_info, a_held_sheet_follows_its_file_on_disk) {
    const auto shown_within = [this](const std::string& name, const std::string& title) {
        return player->run_until([&] { return info(name.c_str()).title == title; }, 2500);
    };
    const std::string flac = folder.write_file("music\\one.flac", flac_titled("Old"));
    const struct {
        std::string path;
        std::string relative;
        std::string before;
        std::string edited;
        std::string after;
    } cases[] = {
        {sheet, "music\\album.cue", "The Band - One",
         std::string(sheet_text).replace(std::string(sheet_text).find("\"One\""), 5, "\"Uno!\""),
         "The Band - Uno!"},
        {flac, "music\\one.flac", "Band - Old", flac_titled("New"), "Band - New"},
    };
    for (const auto& c : cases) {
        const std::string name = c.path + ",1";
        EXPECT_EQ(info(name.c_str()).title, c.before) << name;
        Sleep(50);  // file times tick coarsely on some file systems
        folder.write_file(c.relative, c.edited);
        EXPECT_TRUE(shown_within(name, c.after)) << name;
        ASSERT_TRUE(DeleteFileA(c.path.c_str()));
        EXPECT_TRUE(shown_within(name, "untouched")) << name << " after its removal";
    }
}

// A look-up past the trust but within the grace does not wait for the disk: it answers
// what is held while a thread of ours looks at the file, and the edit shows at a later
// look-up. A sheet not asked for since its grace ran out is looked at first: what is
// played or shown after a pause is what is on disk.
TEST_F(file_info, past_its_trust_a_sheet_is_checked_behind_the_answer_until_its_grace_runs_out) {
    const struct {
        const char* name;
        DWORD unasked_ms;
        const char* first_answer;
    } cases[] = {
        {"music\\within.cue", static_cast<DWORD>(cue::sheet_trusted_ms) + 100, "The Band - One"},
        {"music\\after.cue", static_cast<DWORD>(cue::sheet_grace_ms) + 100, "The Band - Uno!"},
    };
    std::string edited(sheet_text);
    edited.replace(edited.find("\"One\""), 5, "\"Uno!\"");
    for (const auto& c : cases) {
        const std::string name = folder.write_file(c.name, sheet_text) + ",1";
        EXPECT_EQ(info(name.c_str()).title, "The Band - One") << c.name;
        Sleep(50);  // file times tick coarsely on some file systems
        folder.write_file(c.name, edited);
        Sleep(c.unasked_ms);
        EXPECT_EQ(info(name.c_str()).title, c.first_answer) << c.name;
        EXPECT_TRUE(player->run_until(
            [&] { return info(name.c_str()).title == "The Band - Uno!"; }, 2000))
            << c.name;
    }
}

// What a reading rests on besides the sheet: an audio file that was missing and turns up
// (a drive mounted late) and one that grows (an album still being copied) show within two
// and a half seconds, though the sheet itself never changes.
TEST_F(file_info, a_held_sheet_follows_its_audio_files_on_disk) {
    const std::string name =
        folder.write_file("music\\late.cue", "FILE \"late.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                                            "    INDEX 01 00:00:00\r\n") +
        ",1";
    const auto length_within = [this, &name](int length) {
        return player->run_until([&] { return info(name.c_str()).length == length; }, 2500);
    };
    EXPECT_EQ(info(name.c_str()).title, "untouched") << "no audio, no track";
    folder.write_file("music\\late.wav", fixture::audio_file_of_ms(10000));
    EXPECT_TRUE(length_within(10000)) << "the audio turned up";
    Sleep(50);
    folder.write_file("music\\late.wav", fixture::audio_file_of_ms(60000));
    EXPECT_TRUE(length_within(60000)) << "the audio grew";
}

TEST_F(file_info, the_playing_track_is_titled_by_the_users_pattern) {
    const shown idle = info("");
    EXPECT_EQ(idle.length, -1);
    EXPECT_EQ(idle.title, "1. Unknown - Unknown");

    player->playlist() = {sheet + ",2"};
    ASSERT_EQ(player->play(0), 0);
    const shown playing = info(nullptr);
    EXPECT_EQ(playing.title, "2. Guest - Two");
    EXPECT_EQ(playing.length, 8000);
}

TEST_F(file_info, no_title_writes_past_the_players_buffer) {
    const std::string long_title(5000, 'T');
    const std::string path = folder.write_file(
        "music\\long.cue", "FILE \"album.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"" + long_title +
                               "\"\nPERFORMER \"" + std::string(3000, 'P') + "\"\nINDEX 01 00:00:00\n");
    struct {
        char title[GETFILEINFO_TITLE_LENGTH];
        char guard[64];
    } buffer;
    std::memset(&buffer, '#', sizeof buffer);
    int length = 0;
    player->quorvel().GetFileInfo((path + ",1").c_str(), buffer.title, &length);
    EXPECT_EQ(std::strlen(buffer.title), static_cast<std::size_t>(GETFILEINFO_TITLE_LENGTH - 1));
    EXPECT_EQ(std::string(buffer.guard, sizeof buffer.guard), std::string(64, '#'));

    player->playlist() = {path + ",1"};
    ASSERT_EQ(player->play(0), 0);
    std::memset(&buffer, '#', sizeof buffer);
    player->quorvel().GetFileInfo("", buffer.title, &length);
    EXPECT_EQ(std::strlen(buffer.title), static_cast<std::size_t>(GETFILEINFO_TITLE_LENGTH - 1));
    EXPECT_EQ(std::string(buffer.guard, sizeof buffer.guard), std::string(64, '#'));
}

TEST_F(file_info, extended_information_answers_the_table_of_keys) {
    expect_answers({
        {sheet + ",2", "title", 1, "Two"},
        {sheet + ",2", "TITLE", 1, "Two"},
        {sheet + ",2", "album", 1, "The Album"},
        {sheet + ",2", "artist", 1, "Guest"},
        {sheet + ",3", "artist", 1, "The Band"},
        {sheet + ",2", "length", 1, "8000"},
        {sheet + ",2", "track", 1, "2"},
        {sheet + ",2", "type", 1, "0"},
        {sheet + ",2", "genre", 0, "untouched"},
        {sheet, "title", 1, "The Album"},
        {sheet, "track", 1, "1"},
        {sheet, "length", 1, "30000"},
        {sheet + ",9", "title", 0, "untouched"},
        {"", "type", 0, "untouched"},
    });
    char value[8] = "x";
    EXPECT_EQ(extended(nullptr, "title", value, sizeof value), 0);
}

TEST_F(file_info, rem_genre_date_and_comment_are_answered_when_the_sheet_has_them) {
    const std::string remarks = folder.write_file(
        "music\\remarks.cue",
        "REM GENRE \"Alternative\"\r\nREM DATE 1991\r\nREM COMMENT \"ExactAudioCopy v0.95b4\"\r\n"
        "FILE \"album.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
        "  TRACK 02 AUDIO\r\n    REM GENRE Shoegaze\r\n    REM DATE 07.08.2010\r\n"
        "    INDEX 01 00:10:00\r\n");
    expect_answers({
        {remarks + ",1", "genre", 1, "Alternative"},
        {remarks + ",1", "year", 1, "1991"},
        {remarks + ",1", "comment", 1, "ExactAudioCopy v0.95b4"},
        {remarks + ",2", "genre", 1, "Shoegaze"},
        {remarks + ",2", "year", 1, "2010"},
        {remarks + ",2", "comment", 1, "ExactAudioCopy v0.95b4"},
        {remarks, "genre", 1, "Alternative"},
        {sheet + ",1", "genre", 0, "untouched"},
        {sheet + ",1", "year", 0, "untouched"},
        {sheet + ",1", "comment", 0, "untouched"},
    });
}

TEST_F(file_info, extended_values_are_cut_to_the_buffer) {
    const std::string name = sheet + ",2";
    char buffer[8];
    const struct {
        int retlen;
        int result;
        const char* value;
    } cases[] = {{8, 1, "The Alb"}, {2, 1, "T"}, {1, 1, ""}, {0, 0, "#######"}};
    for (const auto& c : cases) {
        std::memset(buffer, '#', sizeof buffer);
        buffer[7] = '\0';
        EXPECT_EQ(extended(name.c_str(), "album", buffer, c.retlen), c.result) << c.retlen;
        EXPECT_STREQ(buffer, c.value) << c.retlen;
    }
}

}  // namespace
