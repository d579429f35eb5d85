// The file types page of the preferences dialog over a folder of fixture plug-ins: what it
// lists, and which module choices OK stores and Cancel or the close button drop.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "preferences_session.h"

namespace {

using host::list_entries;
using host::list_selection;
using host::page_of;
using host::select_list_entry;
using host::select_tab;

// Ids of the two lists as children of the page, not of the dialog. The numbers repeat among the
// dialog's own controls (its tab control is also 101), so these ids go with the handle from
// page_of and the test:: ids with the dialog's.
enum file_types_control : int {
    extension_list = 101,
    module_list = 102,
};

// Whole entry texts as the module list shows them, with the file name in upper case although the
// plug-ins are installed under lower-case names. pick and picked compare the full string, so a
// change to a fixture's description or to the entry format has to be made here too.
const char mpeg_a[] = "Fixture MPEG decoder A [IN_MP3_A.DLL]";
const char mpeg_b[] = "Fixture MPEG decoder B [IN_MP3_B.DLL]";
const char ogg[] = "Fixture Ogg decoder [IN_OGG.DLL]";

class file_types_page : public test::preferences_session {
protected:
    void SetUp() override {
        preferences_session::SetUp();
        // MP3 and MP2 have the same two candidates but different choices, so a mix-up between
        // extensions shows. OGA is set to None although a decoder takes it; OGG, SPX and WV have
        // no setting, and the tests expect their one decoder to be picked.
        folder.set_setting("plugins", "MP3", "IN_MP3_B.DLL");
        folder.set_setting("plugins", "MP2", "IN_MP3_A.DLL");
        folder.set_setting("plugins", "OGA", "None");
        start({{"fixture_mp3_a.dll", "in_mp3_a.dll"},
               {"fixture_mp3_b.dll", "in_mp3_b.dll"},
               {"fixture_ogg.dll", "in_ogg.dll"},
               {"fixture_wide.dll", "in_wide.dll"}});
    }

    // The file types page of the open dialog, with the extension selected.
    static HWND show_extension(HWND dialog, const std::string& extension) {
        // The tab is switched only when another one is shown, because coming back to this page
        // builds it anew with the first extension selected. The page handle is fetched after the
        // switch for the same reason.
        if (SendDlgItemMessageW(dialog, test::tab_control, TCM_GETCURSEL, 0, 0) !=
            test::file_types_tab) {
            select_tab(dialog, test::tab_control, test::file_types_tab);
        }
        HWND page = page_of(dialog);
        const std::vector<std::string> extensions = list_entries(page, extension_list);
        for (std::size_t i = 0; i < extensions.size(); ++i) {
            if (extensions[i] == extension) select_list_entry(page, extension_list, static_cast<int>(i));
        }
        // An extension missing from the list leaves the earlier selection in place, so the
        // selection is read back and compared by text. The test for a negative index comes first,
        // as it guards the subscript.
        const int selected = list_selection(page, extension_list);
        EXPECT_TRUE(selected >= 0 && extensions[static_cast<std::size_t>(selected)] == extension)
            << extension;
        return page;
    }

    // Picks a module by its entry text.
    static void pick(HWND page, const std::string& entry) {
        const std::vector<std::string> entries = list_entries(page, module_list);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == entry) {
                select_list_entry(page, module_list, static_cast<int>(i));
                return;
            }
        }
        // Reached only when no entry matched. The failure does not end the caller, so the steps
        // after it, such as the click that closes the dialog, still run.
        ADD_FAILURE() << "no entry " << entry;
    }

    // The marker for no selection differs from "None", which is a real entry and a valid choice.
    static std::string picked(HWND page) {
        const std::vector<std::string> entries = list_entries(page, module_list);
        const int selected = list_selection(page, module_list);
        return selected < 0 || static_cast<std::size_t>(selected) >= entries.size()
                   ? "(none selected)"
                   : entries[static_cast<std::size_t>(selected)];
    }
};

TEST_F(file_types_page, lists_every_extension_and_its_candidates_with_the_choice_selected) {
    open_preferences([](HWND dialog) {
        select_tab(dialog, test::tab_control, test::file_types_tab);
        HWND page = page_of(dialog);
        EXPECT_EQ(list_entries(page, extension_list),
                  (std::vector<std::string>{"MP2", "MP3", "OGA", "OGG", "SPX", "WV"}));
        EXPECT_EQ(list_selection(page, extension_list), 0) << "the first extension is selected";
        std::vector<std::string> mp2 = list_entries(page, module_list);
        // The size is asserted because the lines below index the entries; a failure leaves only
        // this lambda.
        ASSERT_EQ(mp2.size(), 3u);
        EXPECT_EQ(mp2[0], "None");
        EXPECT_EQ(picked(page), mpeg_a);
        // The two MPEG decoders may come in either order after None, so both orders pass.
        EXPECT_TRUE((mp2[1] == mpeg_a && mp2[2] == mpeg_b) || (mp2[1] == mpeg_b && mp2[2] == mpeg_a));

        // Empty entries mean that the list is not compared: MP3 has the same two decoders in an
        // open order, and only its selection is checked.
        const struct {
            const char* extension;
            std::vector<std::string> entries;
            const char* picked;
        } cases[] = {
            {"MP3", {}, mpeg_b},
            {"OGA", {"None", ogg}, "None"},
            {"SPX", {"None", ogg}, ogg},
            {"WV", {"None", "Fixture wide-name decoder [IN_WIDE.DLL] (unicode)"},
             "Fixture wide-name decoder [IN_WIDE.DLL] (unicode)"},
        };
        for (const auto& c : cases) {
            page = show_extension(dialog, c.extension);
            if (!c.entries.empty()) {
                EXPECT_EQ(list_entries(page, module_list), c.entries) << c.extension;
            }
            EXPECT_EQ(picked(page), c.picked) << c.extension;
        }
    });
}

TEST_F(file_types_page, ok_stores_the_changed_choices_only_and_puts_them_in_use) {
    open_preferences([this](HWND dialog) {
        // MP3 goes from B to A and back, and SPX from its decoder to None and back, so neither
        // ends up changed. MP2, OGA and OGG end on a new choice, and WV is never visited.
        pick(show_extension(dialog, "MP3"), mpeg_a);
        pick(show_extension(dialog, "MP3"), mpeg_b);  // back to the one in use
        pick(show_extension(dialog, "MP2"), mpeg_b);
        pick(show_extension(dialog, "OGA"), "None");  // already none
        pick(show_extension(dialog, "OGA"), ogg);
        pick(show_extension(dialog, "OGG"), "None");
        pick(show_extension(dialog, "SPX"), "None");
        pick(show_extension(dialog, "SPX"), ogg);
        // Behind the registry's back, so that whatever OK writes shows.
        for (const char* extension : {"MP2", "MP3", "OGA", "OGG", "SPX", "WV"}) {
            folder.set_setting("plugins", extension, "untouched");
        }
        host::click(dialog, test::ok_button);
    });
    EXPECT_EQ(stored("plugins", "MP3"), "untouched");
    EXPECT_EQ(stored("plugins", "MP2"), "IN_MP3_B.DLL");
    EXPECT_EQ(stored("plugins", "OGA"), "IN_OGG.DLL");
    EXPECT_EQ(stored("plugins", "OGG"), "None");
    EXPECT_EQ(stored("plugins", "SPX"), "untouched");
    EXPECT_EQ(stored("plugins", "WV"), "untouched");
    open_preferences([](HWND dialog) {
        EXPECT_EQ(picked(show_extension(dialog, "MP2")), mpeg_b);
        EXPECT_EQ(picked(show_extension(dialog, "OGA")), ogg);
        EXPECT_EQ(picked(show_extension(dialog, "OGG")), "None");
    });
}

TEST_F(file_types_page, pending_choices_are_shown_again_and_cancel_drops_them) {
    const std::string before = settings_file();
    open_preferences([](HWND dialog) {
        pick(show_extension(dialog, "MP2"), mpeg_b);
        pick(show_extension(dialog, "OGG"), "None");
        // Going to another tab and back shows that pending choices outlive the page's controls.
        select_tab(dialog, test::tab_control, test::general_tab);
        select_tab(dialog, test::tab_control, test::file_types_tab);
        HWND page = page_of(dialog);
        EXPECT_EQ(list_selection(page, extension_list), 0);
        EXPECT_EQ(picked(page), mpeg_b) << "the first extension's list is made anew";
        EXPECT_EQ(picked(show_extension(dialog, "OGG")), "None");
        host::click(dialog, test::cancel_button);
    });
    // Comparing the whole settings text catches a write to any key, not just to the two extensions
    // picked.
    EXPECT_EQ(settings_file(), before);
    open_preferences([](HWND dialog) {
        EXPECT_EQ(picked(show_extension(dialog, "MP2")), mpeg_a);
        EXPECT_EQ(picked(show_extension(dialog, "OGG")), ogg);
    });
}

TEST_F(file_types_page, the_close_button_drops_the_choices) {
    const std::string before = settings_file();
    open_preferences([](HWND dialog) {
        pick(show_extension(dialog, "MP3"), "None");
        host::close_from_title_bar(dialog);
        // Waiting here makes sure that the dialog is gone before the settings are compared.
        EXPECT_TRUE(host::wait_until_closed(dialog));
    });
    EXPECT_EQ(settings_file(), before);
    open_preferences([](HWND dialog) {
        EXPECT_EQ(picked(show_extension(dialog, "MP3")), mpeg_b);
        // OK on the reopened dialog would store None for MP3 if the dropped choice were still
        // pending.
        host::click(dialog, test::ok_button);
    });
    EXPECT_EQ(stored("plugins", "MP3"), "IN_MP3_B.DLL");
}

}  // namespace
