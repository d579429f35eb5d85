// What a user sees of every dialog and page, in the language of the user's Windows: the
// captions and control texts in English, or in Russian for a Russian user interface,
// intact whatever the ANSI code page, and each text whole within its control as the
// dialog's own font draws it. The test command runs this program under an English user
// interface on code page 1252, a Russian one on 1252 and a Russian one on 1251, each with
// the fonts Wine finds on the system (DejaVu for MS Shell Dlg) and with Wine's own fonts
// (Tahoma, which Wine maps MS Shell Dlg to; Windows draws it with Microsoft Sans Serif, of
// much the same widths), which QUORVEL_WINE_FONTS names a folder of.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "fixture_audio.h"
#include "flac_bytes.h"
#include "message_boxes.h"
#include "player.h"
#include "player_folder.h"

namespace {

bool russian_user() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN; }

// Run under one of the player's users' setups, the language and code page it stands for
// are the ones Wine gives: else the texts expected would quietly be another language's.
TEST(user_setup, wine_gives_the_language_and_code_page_of_the_setup) {
    char setup[32] = {};
    if (!GetEnvironmentVariableA("QUORVEL_SETUP", setup, sizeof setup)) GTEST_SKIP();
    char given[32];
    std::snprintf(given, sizeof given, "%04X:%u", GetUserDefaultUILanguage(), GetACP());
    EXPECT_STREQ(given, setup);
}

struct shown_text {
    int id;  // 0: the window's own caption
    const char* english;
    const char* russian;
};

void expect_texts(HWND window, const std::vector<shown_text>& texts, const char* where) {
    for (const shown_text& text : texts) {
        const std::string shown = text.id ? host::text_of(window, text.id) : host::text_of(window);
        EXPECT_EQ(shown, russian_user() ? text.russian : text.english)
            << where << ", control " << text.id;
    }
}

std::wstring wide_text(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// How much of a control's client width its text may take: a check box or radio button
// draws its box first, a push button and a group box keep a margin.
int room_for_text(HWND control, const RECT& client) {
    char class_name[32] = {};
    GetClassNameA(control, class_name, sizeof class_name);
    const int width = client.right - client.left;
    if (lstrcmpiA(class_name, "Button") != 0) return width;
    switch (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return width - GetSystemMetrics(SM_CXMENUCHECK) - 4;
        case BS_GROUPBOX:
            return width - 16;
        default:
            return width - 4 * GetSystemMetrics(SM_CXEDGE);
    }
}

// Every label, check box and button of the window shows its whole text: measured with the
// control's font, wrapped as a static control wraps it, and inside the visible window.
void expect_texts_fit(HWND window, const char* where) {
    RECT visible = {};
    GetClientRect(window, &visible);
    int measured = 0;
    for (HWND control = GetWindow(window, GW_CHILD); control;
         control = GetWindow(control, GW_HWNDNEXT)) {
        char class_name[32] = {};
        GetClassNameA(control, class_name, sizeof class_name);
        const bool label = lstrcmpiA(class_name, "Static") == 0;
        if (!label && lstrcmpiA(class_name, "Button") != 0) continue;
        const std::wstring text = wide_text(control);
        if (text.empty()) continue;
        const std::string name = host::utf8(text);
        RECT client = {};
        GetClientRect(control, &client);
        HDC context = GetDC(control);
        HGDIOBJ before = SelectObject(
            context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        const int room = room_for_text(control, client);
        RECT needed = {0, 0, room, 0};
        const UINT wrap = label ? DT_WORDBREAK : DT_SINGLELINE;
        DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &needed,
                  DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | wrap);
        SelectObject(context, before);
        ReleaseDC(control, context);
        EXPECT_LE(needed.right, room) << where << ": \"" << name << "\" is too wide";
        EXPECT_LE(needed.bottom, client.bottom) << where << ": \"" << name << "\" is cut below";

        RECT frame = {};
        GetWindowRect(control, &frame);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&frame), 2);
        RECT inside = {};
        IntersectRect(&inside, &frame, &visible);
        EXPECT_TRUE(EqualRect(&inside, &frame)) << where << ": \"" << name << "\" leaves the window";
        ++measured;
    }
    EXPECT_GT(measured, 0) << where;
}

const char example_sheet[] =
    "PERFORMER \"Artist\"\r\nTITLE \"Album\"\r\nFILE \"Artist - Album.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    INDEX 01 01:00:00\r\n";

// Wine's own fonts for this process alone, when the environment names their folder: MS
// Shell Dlg then stands for Tahoma. False when they were asked for and none could be
// loaded.
bool load_wine_fonts() {
    char folder[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("QUORVEL_WINE_FONTS", folder, MAX_PATH)) return true;
    static int loaded = -1;
    if (loaded >= 0) return loaded > 0;
    loaded = 0;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((std::string(folder) + "\\*.ttf").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        const std::string font = std::string(folder) + "\\" + entry.cFileName;
        loaded += AddFontResourceExA(font.c_str(), FR_PRIVATE, nullptr) > 0;
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return loaded > 0;
}

class dialog_texts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!load_wine_fonts()) GTEST_SKIP() << "Wine's fonts are not at hand: scripts/wine-fonts";
        folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
        folder.write_file("Music\\Artist - Album.wav", fixture::audio_file_of_ms(120000));
        sheet = folder.write_file("Music\\Artist - Album.cue", example_sheet);
        player = std::make_unique<host::player>(folder);
    }

    void open_info(const std::string& entry, const std::function<void(HWND)>& drive) {
        ASSERT_TRUE(host::drive_modal(
            [&] { player->quorvel().InfoBox(entry.c_str(), player->main_window()); },
            {105, "ListBox"}, drive));
    }

    host::player_folder folder;
    std::string sheet;
    std::unique_ptr<host::player> player;
};

TEST_F(dialog_texts, the_file_type_the_player_lists_is_russian_only_where_the_code_page_has_it) {
    const char* p = player->quorvel().FileExtensions;
    ASSERT_STREQ(p, "CUE");
    p += 4;
    std::wstring label(64, L'\0');
    label.resize(static_cast<std::size_t>(MultiByteToWideChar(
        CP_ACP, 0, p, -1, label.data(), static_cast<int>(label.size())) - 1));
    const bool cyrillic = GetACP() == 1251;
    EXPECT_EQ(host::utf8(label), russian_user() && cyrillic ? "CUE файл (*.CUE)      "
                                                             : "CUE file (*.CUE)      ");
    EXPECT_EQ(p[std::strlen(p) + 1], '\0') << "the list ends after the label";
}

TEST_F(dialog_texts, every_page_of_the_preferences_speaks_the_users_language_and_fits) {
    ASSERT_TRUE(host::drive_modal(
        [this] { player->quorvel().Config(player->main_window()); }, {101, "SysTabControl32"},
        [](HWND dialog) {
            expect_texts(dialog, {{0, "Quorvel Settings", "Настройка Quorvel"},
                                  {103, "OK", "OK"},
                                  {102, "Cancel", "Отмена"}},
                         "preferences");
            EXPECT_EQ(host::tab_captions(dialog, 101),
                      russian_user()
                          ? (std::vector<std::string>{"Общая", "Модули\\Форматы", "FLAC"})
                          : (std::vector<std::string>{"General", "File Types", "FLAC"}));
            expect_texts_fit(dialog, "preferences");

            const std::vector<shown_text> pages[] = {
                {{104, "Title format:", "Формирование заголовка:"},
                 {105,
                  "Field names: %artist%, %album%, %track%, %file%, %title%\n"
                  "Optionally including text in tags.\n"
                  "Example: %artist% - %album  - %%title%",
                  "Имена полей: %artist%, %album%, %track%, %file%, %title%\n"
                  "Опционально включая текст в тегах.\n"
                  "Например: %artist% - %album  - %%title%"},
                 {102, "Use playlist extensions", "Использовать расширения плей-листа"},
                 {107, "Ignore errors", "Игнорировать ошибки"},
                 {123, "Try to deal with missing files",
                  "Пытаться разобраться с отсутствующими файлами"},
                 {106, "Media Library", "Медиа Библиотека"},
                 {101, "Media library support", "Поддержка медиа библиотеки"},
                 {120, "Unpack CUE files when added", "Распаковывать cue файлы, когда добавлены"},
                 {121, "Remove references to audio files", "Убрать ссылки на аудио файлы"}},
                {{103, "File type:", "Тип файла:"}, {104, "Plug-in used:", "Используемый модуль:"}},
                {{101, "Unpack embedded CUE sheets", "Распаковка вложенных CUE листов"},
                 {102, "freeDB", "freeDB"},
                 {106, "Try to find tracks on freeDB", "Пытаться найти треки на freeDB"},
                 {105, "Never", "Никогда"},
                 {104, "Ask", "Спросить"},
                 {103, "Always", "Всегда"},
                 {107, "Server:", "Сервер:"}},
            };
            const char* const names[] = {"general page", "file types page", "FLAC page"};
            for (int tab = 0; tab < 3; ++tab) {
                host::select_tab(dialog, 101, tab);
                HWND page = host::page_of(dialog);
                ASSERT_NE(page, nullptr) << names[tab];
                expect_texts(page, pages[tab], names[tab]);
                expect_texts_fit(page, names[tab]);
            }
        }));
}

TEST_F(dialog_texts, the_track_information_speaks_the_users_language_and_fits) {
    const std::vector<shown_text> labels = {
        {115, "CUE file:", "CUE файл:"},    {113, "Audio file:", "Аудио файл:"},
        {104, "Title:", "Название:"},       {107, "Performer:", "Исполнитель:"},
        {102, "Album:", "Альбом:"},         {110, "Position:", "Позиция:"},
        {108, "Length:", "Длина:"},         {116, "Track:", "Трек:"},
        {114, "Save", "Сохранить"},         {1, "OK", "OK"},
    };
    open_info(sheet + ",2", [&labels](HWND dialog) {
        std::vector<shown_text> texts = labels;
        texts.push_back({0, "CUE File Information", "Информация CUE файла"});
        expect_texts(dialog, texts, "CUE sheet");
        expect_texts_fit(dialog, "CUE sheet");
    });

    std::ifstream made(host::build_folder() + "flac-fixtures\\frames.flac", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(made), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    const std::string flac = folder.write_file("Music\\Frames.flac", bytes);
    open_info(flac + ",2", [&labels](HWND dialog) {
        std::vector<shown_text> texts = labels;
        texts.push_back({0, "FLAC File Information", "Информация FLAC файла"});
        expect_texts(dialog, texts, "FLAC file");
    });
}

// The texts of a UTF-8 sheet reach the dialog as the sheet has them, letters of any
// script, whatever the ANSI code page can hold.
TEST_F(dialog_texts, a_utf8_sheets_texts_show_intact_on_every_code_page) {
    const std::string utf8_sheet = folder.write_file(
        "Music\\Mixed.cue",
        "\xEF\xBB\xBF" "PERFORMER \"Ærø Ωmega\"\r\nTITLE \"Ünïcode Альбом\"\r\n"
        "FILE \"Artist - Album.wav\" WAVE\r\n"
        "  TRACK 01 AUDIO\r\n    TITLE \"Şarkı ünü\"\r\n    INDEX 01 00:00:00\r\n"
        "  TRACK 02 AUDIO\r\n    TITLE \"Песня ελληνικά\"\r\n    INDEX 01 01:00:00\r\n");
    open_info(utf8_sheet + ",2", [](HWND dialog) {
        EXPECT_EQ(host::text_of(dialog, 101), "Песня ελληνικά");
        EXPECT_EQ(host::text_of(dialog, 103), "Ærø Ωmega");
        EXPECT_EQ(host::text_of(dialog, 106), "Ünïcode Альбом");
        EXPECT_EQ(host::list_entries(dialog, 105),
                  (std::vector<std::string>{"Ærø Ωmega - Şarkı ünü (00:00 - 01:00)",
                                            "Ærø Ωmega - Песня ελληνικά (01:00 - 02:00)"}));
    });
}

// A FLAC file's tags are UTF-8 and reach the dialog as they are.
TEST_F(dialog_texts, a_flac_files_tags_show_intact_on_every_code_page) {
    using fixture::flac_block;
    const std::vector<fixture::flac_track> tracks = {
        {0, 1, {{0, 1}}}, {2646000, 2, {{0, 1}}}, {5292000, 170, {}}};
    const std::string flac = folder.write_file(
        "Music\\Tags.flac",
        "fLaC" + flac_block(fixture::flac_streaminfo, fixture::flac_streaminfo_body(44100, 5292000)) +
            flac_block(fixture::flac_cuesheet, fixture::flac_cuesheet_body(tracks)) +
            flac_block(fixture::flac_vorbis_comment,
                       fixture::flac_comment_body({"ALBUM=Ünïcode Альбом", "ARTIST=Ærø Ωmega",
                                                   "TITLE2=Песня ελληνικά"}),
                       true));
    open_info(flac + ",2", [](HWND dialog) {
        EXPECT_EQ(host::text_of(dialog, 101), "Песня ελληνικά");
        EXPECT_EQ(host::text_of(dialog, 103), "Ærø Ωmega");
        EXPECT_EQ(host::text_of(dialog, 106), "Ünïcode Альбом");
    });
}

TEST_F(dialog_texts, the_restart_notice_speaks_the_users_language) {
    host::message_box_answerer answerer;
    ASSERT_TRUE(host::drive_modal(
        [this] { player->quorvel().Config(player->main_window()); }, {101, "SysTabControl32"},
        [](HWND dialog) {
            host::click(host::page_of(dialog), 101);  // media library support
            host::click(dialog, 103);
        }));
    const auto boxes = answerer.wait_for(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, russian_user() ? "Необходим перезапуск для вступления изменений в силу"
                                            : "Restart the player for the changes to take effect");
}

}  // namespace
