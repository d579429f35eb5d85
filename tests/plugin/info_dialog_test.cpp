// The track information dialog of the plug-in as built, opened through InfoBox as the
// player opens it, read and worked with the messages of a user's clicks and typing.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "fixture_audio.h"
#include "message_boxes.h"
#include "player.h"
#include "player_folder.h"

namespace {

using host::text_of;

// Ids of the dialog's controls, which have to agree with its resource. The enum is unscoped so
// that the values pass as the int ids the helpers and Windows functions take. OK has the value of
// IDOK.
enum info_control : int {
    ok_button = 1,
    title_edit = 101,
    performer_edit = 103,
    track_list = 105,
    album_edit = 106,
    length_edit = 109,
    position_edit = 111,
    sheet_edit = 112,
    save_button = 114,
    number_edit = 117,
    audio_edit = 120,
};

// UTF-8, like the other literals here, because the text read from the dialog is compared as UTF-8.
const char cue_caption[] = "Информация CUE файла";
const char flac_caption[] = "Информация FLAC файла";

// Only track 2 has a performer of its own, so tracks 1 and 3 show the sheet's. CRLF and
// indentation are part of the data: the save tests compare the whole file byte by byte.
const char one_file_sheet[] =
    "PERFORMER \"Artist\"\r\nTITLE \"Album\"\r\nFILE \"x.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"Song 1\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Song 2\"\r\n    PERFORMER \"Guest\"\r\n"
    "    INDEX 01 04:10:00\r\n"
    "  TRACK 03 AUDIO\r\n    TITLE \"Song 3\"\r\n    INDEX 01 04:30:00\r\n";

// A track ends where the next one starts. The last has no next one, so its 05:00 comes from the
// 300000 ms of x.wav.
const std::vector<std::string> one_file_lines = {"Artist - Song 1 (00:00 - 04:10)",
                                                 "Guest - Song 2 (04:10 - 04:30)",
                                                 "Artist - Song 3 (04:30 - 05:00)"};

// Turns text in the system's ANSI code page into UTF-8 by way of UTF-16. In code page 1251 one
// byte makes one wide character, so a buffer of text.size() is enough. The size is passed
// explicitly, so no terminating zero is counted. Empty input or a failed conversion gives an empty
// string.
std::string from_ansi(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                      wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return host::utf8(wide);
}

std::string bytes_of(const std::string& path) {
    // Binary mode keeps CRLF as it is in the file; text mode would turn it into a single newline
    // and hide a change of line ends.
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the dialog shows.
struct shown {
    // Filled by position, both in read_dialog and in the expected values. All of these are
    // strings, so a changed order would still compile and compare the wrong fields; position comes
    // before length.
    std::string caption, sheet, audio, title, performer, album, position, length, number;
    std::vector<std::string> lines;
};

// The order of the reads is the order of the members of shown, not that of the control ids.
shown read_dialog(HWND dialog) {
    return {text_of(dialog),
            text_of(dialog, sheet_edit),
            text_of(dialog, audio_edit),
            text_of(dialog, title_edit),
            text_of(dialog, performer_edit),
            text_of(dialog, album_edit),
            text_of(dialog, position_edit),
            text_of(dialog, length_edit),
            text_of(dialog, number_edit),
            host::list_entries(dialog, track_list)};
}

// Compares field by field, so that a failure names the field, and the streamed name tells which
// entry it was.
void expect_shown(const shown& actual, const shown& expected, const std::string& name) {
    EXPECT_EQ(actual.caption, expected.caption) << name;
    EXPECT_EQ(actual.sheet, expected.sheet) << name;
    EXPECT_EQ(actual.audio, expected.audio) << name;
    EXPECT_EQ(actual.title, expected.title) << name;
    EXPECT_EQ(actual.performer, expected.performer) << name;
    EXPECT_EQ(actual.album, expected.album) << name;
    EXPECT_EQ(actual.position, expected.position) << name;
    EXPECT_EQ(actual.length, expected.length) << name;
    EXPECT_EQ(actual.number, expected.number) << name;
    EXPECT_EQ(actual.lines, expected.lines) << name;
}

// The work area is the primary screen without the taskbar. Both halves are rounded down
// separately, and the order of rounding counts: for a width of 1920 and a frame of 401 this gives
// 960 - 200 = 760, while (1920 - 401) / 2 would give 759.
bool centred_in_work_area(HWND dialog) {
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame = {};
    GetWindowRect(dialog, &frame);
    return frame.left == work.left + (work.right - work.left) / 2 - (frame.right - frame.left) / 2 &&
           frame.top == work.top + (work.bottom - work.top) / 2 - (frame.bottom - frame.top) / 2;
}

class info_dialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The Cyrillic titles have to pass through the ANSI code page on their way to the sheet
        // and the playlist, which another code page could not represent. A fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_EQ(GetACP(), 1251u) << "run with LC_ALL=ru_RU.UTF-8";
        folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
        // 300000 ms is 05:00, the end of the last track in one_file_lines.
        folder.write_file("music\\x.wav", fixture::audio_file_of_ms(300000));
        sheet = folder.write_file("music\\album.cue", one_file_sheet);
        player = std::make_unique<host::player>(folder);
    }

    // Opens the dialog for a playlist entry; `drive` gets it while it is open.
    void open_info(const std::string& entry, const std::function<void(HWND)>& drive) {
        // Starts at a value that InfoBox must not return, so the 0 below shows that the call
        // really came back.
        int result = -1;
        // InfoBox returns only after its dialog has closed, so it cannot simply be called and then
        // inspected. drive_modal runs it and calls drive with the dialog, recognised by its track
        // list. Several callers leave the dialog open when their drive returns and count on
        // drive_modal to end it.
        const bool opened = host::drive_modal(
            [&] { result = player->quorvel().InfoBox(entry.c_str(), player->main_window()); },
            {track_list, "ListBox"}, drive);
        // Being fatal in a helper, this leaves only open_info; the calling test carries on and is
        // still marked as failed.
        ASSERT_TRUE(opened) << "no information dialog for " << entry;
        EXPECT_EQ(result, 0);
    }

    // Types into an edit of an entry's dialog and presses Save, which must not close it: the
    // user may change the text, try again or close. The boxes shown, each answered `answer`.
    std::vector<host::shown_box> refused_save(const std::string& entry, int edit,
                                              const std::string& typed, int answer) {
        // In place before the dialog opens, because the click on Save brings up a box that blocks
        // until it is answered.
        host::message_box_answerer answerer({answer});
        open_info(entry, [&](HWND dialog) {
            host::type_text(dialog, edit, typed);
            host::click(dialog, save_button);
            EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open";
            // A refusal must not cost the user what was typed.
            EXPECT_EQ(text_of(dialog, edit), typed);
        });
        // Read after the dialog is gone, so a box shown while closing would be counted too.
        return answerer.boxes();
    }

    // GetFileInfo gives the title in the ANSI code page; it is converted so that it can be
    // compared with the UTF-8 literals. The length is asked for but not used.
    std::string playlist_title(const std::string& entry) {
        char title[GETFILEINFO_TITLE_LENGTH] = {};
        int length = 0;
        player->quorvel().GetFileInfo(entry.c_str(), title, &length);
        return from_ansi(title);
    }

    host::player_folder folder;
    std::string sheet;
    // Declared after the folder and therefore destroyed before it.
    std::unique_ptr<host::player> player;
};

TEST_F(info_dialog, shows_the_chosen_track_and_lists_every_track_of_the_sheet) {
    // Called directly and not through drive_modal: a dialog opened here would have nobody to close
    // it.
    EXPECT_EQ(player->quorvel().InfoBox(nullptr, player->main_window()), 0) << "and no dialog";
    // Never written to the folder. Its dialog still opens, with the path and the track number
    // asked for and everything else blank.
    const std::string missing = folder.root() + "music\\missing.cue";
    // Track 2 lasts 04:30 - 04:10 = 00:20. Without a track number the number field shows -1. With
    // number 9, which the sheet lacks, the number is shown as asked and the track's own fields are
    // blank, while album, audio file and list still come from the sheet.
    const struct {
        std::string entry;
        shown expected;
        bool centred;  // only a sheet with tracks is centred by the dialog itself
    } cases[] = {
        {sheet + ",2",
         {cue_caption, sheet, "x.wav", "Song 2", "Guest", "Album", "04:10", "00:20", "2",
          one_file_lines},
         true},
        {sheet + ",1",
         {cue_caption, sheet, "x.wav", "Song 1", "Artist", "Album", "00:00", "04:10", "1",
          one_file_lines},
         true},
        {sheet, {cue_caption, sheet, "x.wav", "", "", "Album", "", "", "-1", one_file_lines}, true},
        {sheet + ",9", {cue_caption, sheet, "x.wav", "", "", "Album", "", "", "9", one_file_lines},
         true},
        {missing + ",1", {cue_caption, missing, "", "", "", "", "", "", "1", {}}, false},
    };
    for (const auto& c : cases) {
        open_info(c.entry, [this, &c](HWND dialog) {
            expect_shown(read_dialog(dialog), c.expected, c.entry);
            if (c.centred) {
                EXPECT_TRUE(centred_in_work_area(dialog)) << c.entry;
            }
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), player->main_window()) << c.entry;
            // Filling in the fields must not count as editing them: the modify flag is for what
            // the user types.
            EXPECT_EQ(SendDlgItemMessageW(dialog, title_edit, EM_GETMODIFY, 0, 0), 0);
            EXPECT_EQ(SendDlgItemMessageW(dialog, performer_edit, EM_GETMODIFY, 0, 0), 0);
            // Save is enabled in every one of these cases, even for the missing sheet; a sheet
            // inside a FLAC file is where it is disabled.
            EXPECT_TRUE(host::is_enabled(dialog, save_button));
            host::click(dialog, ok_button);
            EXPECT_TRUE(host::wait_until_closed(dialog)) << "OK closes";
        });
    }
}

TEST_F(info_dialog, the_list_scrolls_as_far_as_its_widest_line) {
    // The wide line is the middle one, so a width taken from just the first or the last line would
    // not pass.
    const std::string wide_sheet = folder.write_file(
        "music\\wide.cue", "FILE \"x.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                           "TRACK 02 AUDIO\nTITLE \"" + std::string(200, 'W') +
                               "\"\nINDEX 01 01:00:00\nTRACK 03 AUDIO\nINDEX 01 02:00:00\n");
    open_info(wide_sheet + ",1", [](HWND dialog) {
        HWND list = GetDlgItem(dialog, track_list);
        HDC context = GetDC(list);
        LONG widest = 0;
        for (const std::string& line : host::list_entries(dialog, track_list)) {
            SIZE extent = {};
            GetTextExtentPoint32A(context, line.c_str(), static_cast<int>(line.size()), &extent);
            widest = std::max(widest, extent.cx);
        }
        const int expected = MulDiv(widest, 72, GetDeviceCaps(context, LOGPIXELSX));
        ReleaseDC(list, context);
        // Makes sure that the long title was really in the list. With an empty list the width
        // would be 0 and the comparison would prove little.
        EXPECT_GT(widest, 1000);
        EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), expected);
    });
}

TEST_F(info_dialog, several_audio_files_are_named_on_every_line) {
    // Tracks 2 and 3 are the last of their files, so these lengths give their ends: 120000 ms is
    // 02:00 and 90000 ms is 01:30.
    folder.write_file("music\\a.wav", fixture::audio_file_of_ms(120000));
    folder.write_file("music\\b.wav", fixture::audio_file_of_ms(90000));
    // A file whose length cannot be found out. Track 4 is its last track, so both its length and
    // its end are shown as question marks.
    folder.write_file("music\\c.xyz", "no module reads this");
    const std::string several = folder.write_file(
        "music\\several.cue",
        "PERFORMER \"P\"\nFILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:00:00\n"
        "TRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 01 01:00:00\n"
        "FILE \"b.wav\" WAVE\nTRACK 03 AUDIO\nTITLE \"Three\"\nINDEX 01 00:00:00\n"
        "FILE \"c.xyz\" WAVE\nTRACK 04 AUDIO\nTITLE \"Four\"\nINDEX 01 00:30:00\n");
    open_info(several + ",4", [&several](HWND dialog) {
        expect_shown(read_dialog(dialog),
                     {cue_caption, several, "Multiple Audio Files ", "Four", "P", "", "00:30",
                      "??:??", "4",
                      {"P - One, a.wav (00:00 - 01:00)", "P - Two, a.wav (01:00 - 02:00)",
                       "P - Three, b.wav (00:00 - 01:30)", "P - Four, c.xyz (00:30 - ??:?\?)"}},
                     several);
    });
}

TEST_F(info_dialog, a_flac_sheet_is_shown_read_only) {
    std::ifstream made(host::build_folder() + "flac-fixtures\\frames.flac", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(made), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    const std::string flac = folder.write_file("music\\frames.flac", bytes);
    open_info(flac + ",2", [&flac](HWND dialog) {
        // Times are cut to whole seconds: track 2 starts at 7000 ms and lasts 6493 ms, shown as
        // 00:07 and 00:06. The FLAC file is sheet and audio in one, so its path appears twice, and
        // the track list stays empty.
        expect_shown(read_dialog(dialog),
                     {flac_caption, flac, flac, "Middle", "A Guest", "Frames In Order", "00:07",
                      "00:06", "2", {}},
                     flac);
        EXPECT_TRUE(centred_in_work_area(dialog));
        EXPECT_FALSE(host::is_enabled(dialog, save_button));
        // ES_READONLY still lets the user select and copy the text, unlike a disabled edit.
        for (int id : {title_edit, performer_edit}) {
            EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & ES_READONLY) << id;
        }
    });
    // The extension alone, in capitals too, decides that this is shown as a FLAC file; the
    // contents cannot be read, so only path and number are filled in.
    const std::string broken = folder.write_file("music\\broken.FLAC", "not a FLAC file");
    open_info(broken + ",1", [&broken](HWND dialog) {
        expect_shown(read_dialog(dialog),
                     {flac_caption, broken, "", "", "", "", "", "", "1", {}}, broken);
    });
}

TEST_F(info_dialog, save_writes_an_edit_into_the_sheet_and_the_playlist_shows_it) {
    const std::string entry = sheet + ",2";
    // Read before the edit as well, so the same player has already looked at the old title and the
    // later check shows that it does not hold on to it.
    ASSERT_EQ(playlist_title(entry), "Guest - Song 2");
    open_info(entry, [](HWND dialog) {
        host::click(dialog, save_button);
        // Gives the dialog time to close, in case Save wrongly did so, before checking that it is
        // still there.
        Sleep(100);
        EXPECT_TRUE(IsWindow(dialog)) << "nothing was edited: Save does nothing";
        host::type_text(dialog, title_edit, "Вторая");
        host::type_text(dialog, performer_edit, "Гость");
        host::click(dialog, save_button);
        EXPECT_TRUE(host::wait_until_closed(dialog)) << "a successful save closes the dialog";
    });
    // The whole file is compared: only the two values of track 2 may differ, with line ends,
    // indentation and other tracks as before. The sheet stays in the ANSI code page, hence the
    // conversion.
    EXPECT_EQ(from_ansi(bytes_of(sheet)),
              "PERFORMER \"Artist\"\r\nTITLE \"Album\"\r\nFILE \"x.wav\" WAVE\r\n"
              "  TRACK 01 AUDIO\r\n    TITLE \"Song 1\"\r\n    INDEX 01 00:00:00\r\n"
              "  TRACK 02 AUDIO\r\n    TITLE \"Вторая\"\r\n    PERFORMER \"Гость\"\r\n"
              "    INDEX 01 04:10:00\r\n"
              "  TRACK 03 AUDIO\r\n    TITLE \"Song 3\"\r\n    INDEX 01 04:30:00\r\n");
    EXPECT_EQ(playlist_title(entry), "Гость - Вторая");
    // Opened again to see that the dialog shows the saved text; entry 1 of the list is track 2, as
    // the list counts from 0.
    open_info(entry, [](HWND dialog) {
        EXPECT_EQ(text_of(dialog, title_edit), "Вторая");
        EXPECT_EQ(host::list_entries(dialog, track_list)[1], "Гость - Вторая (04:10 - 04:30)");
    });
}

TEST_F(info_dialog, a_failed_save_keeps_the_dialog_open) {
    // Makes the write fail while the sheet can still be read and shown.
    SetFileAttributesA(sheet.c_str(), FILE_ATTRIBUTE_READONLY);
    // Cancel ends the attempt after one box. Answering Retry would run into the same read-only
    // file again.
    const auto boxes = refused_save(sheet + ",1", performer_edit, "Someone", IDCANCEL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].has_retry);
    // Taken off again because Windows does not delete a file that is read-only.
    SetFileAttributesA(sheet.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(bytes_of(sheet), one_file_sheet);
}

// UTF-8 sheets, shown and saved as they are whatever the code page lacks, and a sheet
// whose second file starts again at TRACK 01: only the field typed into, of the track the
// dialog shows, changes in the file, and the dialog shows it as typed next time.
TEST_F(info_dialog, save_writes_only_the_edited_field_of_the_track_shown) {
    folder.write_file("music\\a.wav", fixture::audio_file_of_ms(120000));
    folder.write_file("music\\b.wav", fixture::audio_file_of_ms(90000));
    const std::string head = "FILE \"x.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n";
    const std::string index = "    INDEX 01 00:00:00\r\n";
    // Both files have a TRACK 01, so the number alone does not say which title to change. The
    // entry ",1" shows the first of them, A1, and B1 must stay as it is.
    const std::string two_files =
        "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"A1\"\nINDEX 01 00:00:00\n"
        "FILE \"b.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"B1\"\nINDEX 01 00:00:00\n";
    const struct {
        const char* name;
        std::string sheet;
        std::string title, performer;  // shown
        int edit;                      // the edit typed into
        std::string typed;
        // The replaced line is written with four spaces of indentation whatever it had before:
        // TITLE "A1" stood at the margin and comes back as an indented TITLE "New". Lines that
        // were not edited keep their form.
        std::string expected;
    } cases[] = {
        {"utf8_title", head + "    TITLE \"Первая\"\r\n    PERFORMER \"初音ミク\"\r\n" + index,
         "Первая", "初音ミク", title_edit, "Новая ☆",
         head + "    TITLE \"Новая ☆\"\r\n    PERFORMER \"初音ミク\"\r\n" + index},
        {"utf8_performer", head + "    TITLE \"初音\"\r\n    PERFORMER \"Вторая — café\"\r\n" + index,
         "初音", "Вторая — café", performer_edit, "Вторая — café (live)",
         head + "    TITLE \"初音\"\r\n    PERFORMER \"Вторая — café (live)\"\r\n" + index},
        {"one_number_twice", two_files, "A1", "", title_edit, "New",
         "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\n    TITLE \"New\"\nINDEX 01 00:00:00\n"
         "FILE \"b.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"B1\"\nINDEX 01 00:00:00\n"},
    };
    for (const auto& c : cases) {
        const std::string path =
            folder.write_file(std::string("music\\") + c.name + ".cue", c.sheet);
        const std::string entry = path + ",1";
        open_info(entry, [&c](HWND dialog) {
            EXPECT_EQ(text_of(dialog, title_edit), c.title) << c.name;
            EXPECT_EQ(text_of(dialog, performer_edit), c.performer) << c.name;
            // One of the two edits is typed into, so the other field must come out byte for byte
            // as it went in.
            host::type_text(dialog, c.edit, c.typed);
            host::click(dialog, save_button);
            EXPECT_TRUE(host::wait_until_closed(dialog)) << c.name;
        });
        // Compared without from_ansi, since these sheets are UTF-8 or plain ASCII and must stay
        // so.
        EXPECT_EQ(bytes_of(path), c.expected) << c.name;
        open_info(entry, [&c](HWND dialog) {
            EXPECT_EQ(text_of(dialog, c.edit), c.typed) << c.name;
        });
    }
}

TEST_F(info_dialog, a_double_quote_is_refused_and_nothing_is_written) {
    // refused_save also checks that the dialog stays open with the typed text, so the user can
    // take the quotes out and try again.
    const auto boxes = refused_save(sheet + ",2", title_edit, "The \"Best\" of it", IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "A title or performer cannot contain a double quote (\") or a line break: a CUE "
              "sheet has no way to write one. Nothing was saved.");
    // The check has to come before any writing: even a partly written sheet would fail here.
    EXPECT_EQ(bytes_of(sheet), one_file_sheet);
}

}  // namespace
