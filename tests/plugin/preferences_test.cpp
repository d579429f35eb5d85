// The preferences dialog of the plug-in as built, opened through Config and worked with
// the messages a user's clicks send: its layout, its pages and what OK, Cancel and the
// close button do with the settings file.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "message_boxes.h"
#include "preferences_session.h"

namespace {

using host::click;
using host::is_checked;
using host::is_enabled;
using host::page_of;
using host::select_tab;
using host::text_of;
using test::general_tab;
using test::flac_tab;
using test::file_types_tab;
using test::ok_button;
using test::cancel_button;
using test::tab_control;

// Controls of the general page.
enum general_control : int {
    // These numbers overlap those of the dialog itself, where 101 to 103 are the tab control,
    // Cancel and OK. A control of the page must therefore be looked up in the window page_of
    // returns, never in the dialog.
    media_library_box = 101,
    play_list_features_box = 102,
    title_edit = 103,
    help_text = 105,
    ignore_errors_box = 107,
    unpack_cues_box = 120,
    remove_audio_box = 121,
    resolve_dead_files_box = 123,
};

std::string restart_notice() {
    return test::in_language("Restart the player for the changes to take effect",
                             "Необходим перезапуск для вступления изменений в силу");
}

// The test of OK pairs this list with its list of defaults by position, so the two must keep the
// same order and length.
const char* const option_keys[] = {"title_format",
                                   "media_library",
                                   "unpack_flac_files",
                                   "resolve_dead_files",
                                   "ignore_errors",
                                   "unpack_cues_in_media_library",
                                   "remove_audio_from_media_library",
                                   "play_list_features"};

class preferences : public test::preferences_session {};

TEST_F(preferences, open_over_the_players_window_with_three_tabs_laid_out_for_the_largest_page) {
    start();
    open_preferences([this](HWND dialog) {
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), player->main_window());
        EXPECT_EQ(text_of(dialog), test::in_language("Quorvel Settings", "Настройка Quorvel"));
        EXPECT_EQ(host::tab_captions(dialog, tab_control),
                  (std::vector<std::string>{test::in_language("General", "Общая"),
                                            test::in_language("File Types", "Модули\\Форматы"),
                                            "FLAC"}));

        // A dialog unit is a quarter of the base width and an eighth of the base height, so bx / 4
        // and by / 8 are one unit each. With a base of 8 by 16 pixels both come to 2.
        const LONG units = GetDialogBaseUnits();
        const int bx = LOWORD(units);
        const int by = HIWORD(units);
        const RECT tabs = host::client_rect_of(dialog, tab_control);
        EXPECT_EQ(tabs.left, bx / 4);
        EXPECT_EQ(tabs.top, by / 8);
        // The widest page is 297 units wide, the highest 214 high.
        HWND page = page_of(dialog);
        // This leaves the lambda, not the test: the layout checks after it are skipped, and the
        // failure is still recorded.
        ASSERT_NE(page, nullptr);
        RECT area = {};
        GetWindowRect(page, &area);
        // A null source window means screen coordinates. The rectangle is passed as two points,
        // its corners, to bring it into the dialog's client coordinates, those of the tab
        // rectangle it is compared with below.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
        EXPECT_EQ(area.right - area.left, 250 * bx / 4);
        EXPECT_EQ(area.bottom - area.top, 214 * by / 8);
        RECT display = tabs;
        // With FALSE the message turns the control's whole rectangle into the area left below the
        // captions, which is where a page belongs.
        SendDlgItemMessageW(dialog, tab_control, TCM_ADJUSTRECT, FALSE,
                            reinterpret_cast<LPARAM>(&display));
        EXPECT_TRUE(EqualRect(&area, &display)) << "the page covers the tab's display area";

        const RECT cancel = host::client_rect_of(dialog, cancel_button);
        const RECT ok = host::client_rect_of(dialog, ok_button);
        EXPECT_EQ(cancel.right, tabs.right);
        EXPECT_EQ(cancel.top, tabs.bottom + by / 8);
        EXPECT_EQ(ok.top, cancel.top);
        // The buttons are laid out from the right: Cancel ends flush with the tab control and OK
        // ends one unit before Cancel begins.
        EXPECT_EQ(ok.right, cancel.left - bx / 4);
        RECT frame = {};
        GetWindowRect(dialog, &frame);
        EXPECT_EQ(frame.right - frame.left, tabs.right + by / 8 + 2 * GetSystemMetrics(SM_CXDLGFRAME));
        // The height is made up of the tab control's lower edge, a button, one unit above and one
        // below it, both frame edges and the caption.
        EXPECT_EQ(frame.bottom - frame.top,
                  tabs.bottom + (cancel.bottom - cancel.top) + 2 * (by / 8) +
                      2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION));
    });
}

TEST_F(preferences, pages_show_the_options_and_their_texts) {
    // Started without options, so the values checked below are the plug-in's own defaults.
    start();
    open_preferences([](HWND dialog) {
        HWND general = page_of(dialog);
        EXPECT_EQ(text_of(general, title_edit), "%artist% - %title%");
        EXPECT_EQ(text_of(general, media_library_box),
                  test::in_language("Media library support", "Поддержка медиа библиотеки"));
        EXPECT_EQ(text_of(general, unpack_cues_box),
                  test::in_language("Unpack CUE files when added",
                                    "Распаковывать cue файлы, когда добавлены"));
        EXPECT_EQ(text_of(general, help_text),
                  test::in_language("Field names: %artist%, %album%, %track%, %file%, %title%\n"
                                    "Optionally including text in tags.\n"
                                    "Example: %artist% - %album  - %%title%",
                                    "Имена полей: %artist%, %album%, %track%, %file%, %title%\n"
                                    "Опционально включая текст в тегах.\n"
                                    "Например: %artist% - %album  - %%title%"));
        EXPECT_TRUE(is_checked(general, ignore_errors_box));
        for (int id : {media_library_box, play_list_features_box, unpack_cues_box,
                       remove_audio_box, resolve_dead_files_box}) {
            EXPECT_FALSE(is_checked(general, id)) << id;
        }
        // Both boxes refine the library support, which is off by default, so they are greyed from
        // the start.
        EXPECT_FALSE(is_enabled(general, unpack_cues_box));
        EXPECT_FALSE(is_enabled(general, remove_audio_box));

        select_tab(dialog, tab_control, flac_tab);
        HWND flac = page_of(dialog);
        // Each tab has a page window of its own, so page_of must be asked again after a switch.
        ASSERT_NE(flac, general);
        // Here 101 is the FLAC page's own check box, a third use of the number after the tab
        // control and the library box.
        EXPECT_EQ(text_of(flac, 101),
                  test::in_language("Unpack embedded CUE sheets", "Распаковка вложенных CUE листов"));
        EXPECT_FALSE(is_checked(flac, 101));
        EXPECT_TRUE(is_enabled(flac, 101));
        EXPECT_EQ(text_of(flac, 104), test::in_language("Ask", "Спросить"));
        // Besides its check box, controls 102 to 108 of this page, the "Ask" control among them,
        // cannot be used.
        for (int id = 102; id <= 108; ++id) EXPECT_FALSE(is_enabled(flac, id)) << id;

        select_tab(dialog, tab_control, file_types_tab);
        EXPECT_EQ(text_of(page_of(dialog), 104),
                  test::in_language("Plug-in used:", "Используемый модуль:"));
        // Asks the tab control itself, so that the selected caption and the page shown are known
        // to agree.
        EXPECT_EQ(SendDlgItemMessageW(dialog, tab_control, TCM_GETCURSEL, 0, 0), file_types_tab);
    });
}

TEST_F(preferences, edits_survive_tab_switches_and_cancel_drops_them) {
    start();
    open_preferences([](HWND dialog) {
        // This option is on by default, so one click turns it off; that is the state looked for
        // after the switches.
        click(page_of(dialog), ignore_errors_box);
        host::set_text(page_of(dialog), title_edit, "%title% (%album%)");
        select_tab(dialog, tab_control, flac_tab);
        click(page_of(dialog), 101);
        // Going to another tab and back shows whether the dialog holds unsaved edits itself, as
        // nothing has been written to the file yet.
        select_tab(dialog, tab_control, general_tab);
        EXPECT_FALSE(is_checked(page_of(dialog), ignore_errors_box));
        EXPECT_EQ(text_of(page_of(dialog), title_edit), "%title% (%album%)");
        select_tab(dialog, tab_control, flac_tab);
        EXPECT_TRUE(is_checked(page_of(dialog), 101));
        click(dialog, cancel_button);
    });
    // The comparison with an empty text works because start() was given no options, so the file
    // had nothing in it beforehand.
    EXPECT_EQ(settings_file(), "") << "Cancel writes nothing";
    // With the FLAC option in effect this call answers 1, as the test of OK shows, so 0 means that
    // the cancelled click did not reach the running plug-in either.
    EXPECT_EQ(player->quorvel().IsOurFile("C:\\Music\\Album.flac,1"), 0) << "nor applies anything";
    // A second opening would reveal edits that Cancel had left behind in memory.
    open_preferences([](HWND dialog) {
        EXPECT_TRUE(is_checked(page_of(dialog), ignore_errors_box));
        EXPECT_EQ(text_of(page_of(dialog), title_edit), "%artist% - %title%");
        select_tab(dialog, tab_control, flac_tab);
        EXPECT_FALSE(is_checked(page_of(dialog), 101));
    });
}

TEST_F(preferences, ok_applies_and_writes_every_option) {
    start();
    // Must exist before OK is clicked: a message box is modal, and unanswered it would hold up the
    // dialog and the test with it.
    host::message_box_answerer answerer;
    // Nothing is changed before OK, so all eight keys must be written even though each still has
    // its default.
    open_preferences([](HWND dialog) { click(dialog, ok_button); });
    EXPECT_TRUE(answerer.boxes().empty()) << "no option that needs a restart changed";
    // In the order of option_keys; ignore_errors, the fifth, is the one switch that is on by
    // default.
    const char* const defaults[] = {"%artist% - %title%", "false", "false", "false",
                                    "true",               "false", "false", "false"};
    for (std::size_t i = 0; i < std::size(option_keys); ++i) {
        // A key missing from the file is read as "(absent)", so a default that was not written
        // cannot pass for "false".
        EXPECT_EQ(option(option_keys[i]), defaults[i]) << option_keys[i];
    }

    open_preferences([](HWND dialog) {
        // Each click flips a default: dead files and FLAC unpacking go on, ignoring errors goes
        // off.
        click(page_of(dialog), resolve_dead_files_box);
        click(page_of(dialog), ignore_errors_box);
        select_tab(dialog, tab_control, flac_tab);
        click(page_of(dialog), 101);
        click(dialog, ok_button);
    });
    EXPECT_EQ(option("resolve_dead_files"), "true");
    EXPECT_EQ(option("ignore_errors"), "false");
    EXPECT_EQ(option("unpack_flac_files"), "true");
    // The same player answers, without a restart, so OK has to update the settings in use as well
    // as the file.
    EXPECT_EQ(player->quorvel().IsOurFile("C:\\Music\\Album.flac,1"), 1) << "in effect at once";
}

// Clicks on the two check boxes whose options act only from the next start.
struct restart_case {
    // Clicks are counted instead of states because two clicks bring a box back to where it was,
    // which must not count as a change.
    int media_library_clicks;
    int play_list_clicks;
    std::size_t notices;
};

TEST_F(preferences, a_changed_restart_option_is_noticed_once) {
    start();
    // The cases build on each other, as one player and one file serve them all. The library goes
    // on, stays on, the playlist features go on, both go off with a single notice, nothing
    // changes, and the library goes on again.
    const restart_case cases[] = {{1, 0, 1}, {2, 0, 0}, {0, 1, 1}, {1, 1, 1}, {0, 2, 0}, {1, 0, 1}};
    bool media_library = false;
    bool play_list = false;
    for (const restart_case& c : cases) {
        // A new answerer for each case starts its list of boxes empty, so earlier notices are not
        // counted again.
        host::message_box_answerer answerer;
        open_preferences([&c](HWND dialog) {
            for (int i = 0; i < c.media_library_clicks; ++i) click(page_of(dialog), media_library_box);
            for (int i = 0; i < c.play_list_clicks; ++i) click(page_of(dialog), play_list_features_box);
            click(dialog, ok_button);
        });
        // A notice is answered before the dialog can end, so every one is in by now.
        const auto boxes = answerer.boxes();
        // A wrong count ends the test, since the later cases start from the state this one should
        // have left.
        ASSERT_EQ(boxes.size(), c.notices) << c.media_library_clicks << " " << c.play_list_clicks;
        for (const auto& box : boxes) {
            EXPECT_EQ(box.caption, "Quorvel");
            EXPECT_EQ(box.text, restart_notice());
            EXPECT_EQ(box.owner, nullptr);
            EXPECT_FALSE(box.has_cancel);
        }
        // An odd number of clicks flips the expected value and an even number leaves it: one click
        // gives 1 % 2 == 1, two give 0.
        media_library ^= c.media_library_clicks % 2 == 1;
        play_list ^= c.play_list_clicks % 2 == 1;
        EXPECT_EQ(option("media_library"), media_library ? "true" : "false");
        EXPECT_EQ(option("play_list_features"), play_list ? "true" : "false");
    }
}

TEST_F(preferences, library_options_disabled_while_the_library_is_off_keep_their_marks) {
    // The library starts switched on so that both dependent boxes are enabled and marked before it
    // is switched off.
    start({}, {{"media_library", "true"},
               {"unpack_cues_in_media_library", "true"},
               {"remove_audio_from_media_library", "true"}});
    host::message_box_answerer answerer;
    open_preferences([](HWND dialog) {
        HWND general = page_of(dialog);
        EXPECT_TRUE(is_enabled(general, unpack_cues_box));
        click(general, media_library_box);
        EXPECT_TRUE(is_enabled(general, unpack_cues_box)) << "until the page is made again";
        // Leaving the tab and coming back makes the page again, and that is when the dependent
        // boxes are greyed.
        select_tab(dialog, tab_control, flac_tab);
        select_tab(dialog, tab_control, general_tab);
        // The earlier handle belongs to the page that was left, so the new one has to be fetched.
        general = page_of(dialog);
        for (int id : {unpack_cues_box, remove_audio_box}) {
            EXPECT_FALSE(is_enabled(general, id)) << id;
            EXPECT_TRUE(is_checked(general, id)) << id;
        }
        // OK must write the marks of greyed boxes as well, so that the user's choices are still
        // there when the library is switched on again.
        click(dialog, ok_button);
    });
    EXPECT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(option("media_library"), "false");
    EXPECT_EQ(option("unpack_cues_in_media_library"), "true");
    EXPECT_EQ(option("remove_audio_from_media_library"), "true");
}

TEST_F(preferences, the_title_is_shown_up_to_255_characters_and_kept_up_to_254) {
    start();
    // Typed is what goes into the edit field, shown_again what is there after a switch of tabs,
    // and stored what OK writes. For 300 characters the three lengths are 300, 255 and 254.
    struct title_case {
        std::string typed;
        std::string shown_again;
        std::string stored;  // in the ANSI code page
    };
    std::vector<title_case> cases = {
        {std::string(300, 'x'), std::string(255, 'x'), std::string(254, 'x')},
        {"", "", ""},
    };
    // The settings file is in the ANSI code page: Cyrillic keeps only where it has it.
    if (GetACP() == 1251) cases.push_back({"Трек %track%", "Трек %track%", "\xD2\xF0\xE5\xEA %track%"});
    for (const auto& c : cases) {
        open_preferences([&c](HWND dialog) {
            // The first typing tests the way through the dialog's memory: the text is taken when
            // the tab is left and put back on return.
            host::set_text(page_of(dialog), title_edit, c.typed);
            select_tab(dialog, tab_control, flac_tab);
            select_tab(dialog, tab_control, general_tab);
            EXPECT_EQ(text_of(page_of(dialog), title_edit), c.shown_again);
            // Typed afresh so that OK takes the full text from the field and not the one already
            // shortened by the switch.
            host::set_text(page_of(dialog), title_edit, c.typed);
            click(dialog, ok_button);
        });
        // For the empty title the key must be there with an empty value: a missing key would read
        // "(absent)". An empty title is thus a real setting and does not bring back the default.
        EXPECT_EQ(option("title_format"), c.stored);
        open_preferences([&c](HWND dialog) {
            // What is shown now comes from the saved title, one character shorter than the 255
            // shown before. Shorter texts pass through substr unchanged.
            EXPECT_EQ(text_of(page_of(dialog), title_edit), c.shown_again.substr(0, 254));
        });
    }
}

TEST_F(preferences, the_close_button_keeps_the_settings) {
    // The stored value differs from the default, so a file reset to defaults would be noticed as
    // well as one that took the click.
    start({}, {{"resolve_dead_files", "true"}});
    const std::string before = settings_file();
    open_preferences([](HWND dialog) {
        click(page_of(dialog), resolve_dead_files_box);
        host::close_from_title_bar(dialog);
        // Waits for the dialog to be gone, so that the file is compared after whatever closing it
        // does.
        EXPECT_TRUE(host::wait_until_closed(dialog));
    });
    EXPECT_EQ(settings_file(), before);
    // Opened once more to show that the click was dropped from the settings in memory too, not
    // just kept out of the file.
    open_preferences([](HWND dialog) {
        EXPECT_TRUE(is_checked(page_of(dialog), resolve_dead_files_box));
    });
}

}  // namespace
