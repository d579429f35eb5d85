// The settings file through the real private-profile functions, on real files.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/settings_path.h"
#include "platform/config.h"
#include "player_folder.h"
#include "plugin/current_options.h"
#include "plugin/plugin_shell.h"
#include "plugin/settings.h"

namespace {

// Each test gets a player folder of its own and points the global settings path at it. The
// published options are global too, so a test loads before it looks at them.
class settings_file : public ::testing::Test {
protected:
    void SetUp() override { cue::settings_path = folder.settings_path(); }

    // The name given here must lead to the same file as folder.settings_path(), or load_settings
    // would not see what the test wrote.
    void write(const std::string& text) { folder.write_file("Plugins\\in_quorvel.ini", text); }

    std::string read_back() const {
        // Binary mode keeps the carriage returns, so a test can compare the file byte for byte
        // with what it wrote.
        std::ifstream in(cue::settings_path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    host::player_folder folder;
};

// Nothing is written first, so each value comes from its default. Of the flags, only ignore_errors
// starts out on.
TEST_F(settings_file, missing_file_gives_the_defaults) {
    cue::load_settings();
    EXPECT_EQ(cue::current_options().title_format, "%artist% - %title%");
    EXPECT_TRUE(cue::current_options().ignore_errors);
    EXPECT_FALSE(cue::current_options().media_library);
    EXPECT_FALSE(cue::current_options().unpack_flac_files);
    EXPECT_FALSE(cue::current_options().resolve_dead_files);
    EXPECT_FALSE(cue::current_options().unpack_cues_in_media_library);
    EXPECT_FALSE(cue::current_options().remove_audio_from_media_library);
    EXPECT_FALSE(cue::current_options().play_list_features);
}

// A key that is present but empty differs from an absent one. Only ignore_errors can show this,
// because the default of the other flags is off as well.
TEST_F(settings_file, an_empty_value_is_off_not_its_default) {
    write("[quorvel]\r\nignore_errors=\r\n");
    cue::load_settings();
    EXPECT_FALSE(cue::current_options().ignore_errors);
}

// The whole value has to match, so true1 and truex stay off. The spaces around the last value do
// not count, as the private-profile functions strip them on reading.
TEST_F(settings_file, only_true_in_any_case_turns_a_flag_on) {
    const struct {
        const char* text;
        bool on;
    } cases[] = {{"true", true},   {"TRUE", true},   {"True", true},  {"1", false},
                 {"yes", false},   {"true1", false}, {"false", false}, {"on", false},
                 {"truex", false}, {" true ", true}};
    for (const auto& c : cases) {
        write(std::string("[quorvel]\r\nunpack_flac_files=") + c.text + "\r\n");
        cue::load_settings();
        EXPECT_EQ(cue::current_options().unpack_flac_files, c.on) << '"' << c.text << '"';
    }
}

// Each flag is set to the opposite of its default, so one that is not read fails its check.
// media_library has to be true here, since turning it off would also clear the two flags that
// depend on it.
TEST_F(settings_file, every_flag_reads_its_own_key) {
    write(
        "[quorvel]\r\nmedia_library=true\r\nunpack_flac_files=true\r\nresolve_dead_files=true\r\n"
        "ignore_errors=false\r\nunpack_cues_in_media_library=true\r\n"
        "remove_audio_from_media_library=true\r\nplay_list_features=true\r\n"
        "title_format=%track%. %title%\r\n");
    cue::load_settings();
    EXPECT_TRUE(cue::current_options().media_library);
    EXPECT_TRUE(cue::current_options().unpack_flac_files);
    EXPECT_TRUE(cue::current_options().resolve_dead_files);
    EXPECT_FALSE(cue::current_options().ignore_errors);
    EXPECT_TRUE(cue::current_options().unpack_cues_in_media_library);
    EXPECT_TRUE(cue::current_options().remove_audio_from_media_library);
    EXPECT_TRUE(cue::current_options().play_list_features);
    EXPECT_EQ(cue::current_options().title_format, "%track%. %title%");
}

TEST_F(settings_file, media_library_off_turns_its_two_flags_off_in_memory_only) {
    const std::string text =
        "[quorvel]\r\nmedia_library=false\r\nunpack_cues_in_media_library=true\r\n"
        "remove_audio_from_media_library=true\r\n";
    write(text);
    cue::load_settings();
    EXPECT_FALSE(cue::current_options().unpack_cues_in_media_library);
    EXPECT_FALSE(cue::current_options().remove_audio_from_media_library);
    // The load corrects only the options in memory. The user's two values stay in the file, so
    // they are there again once media_library is turned back on.
    EXPECT_EQ(read_back(), text);
}

TEST_F(settings_file, a_long_title_format_keeps_its_first_254_characters) {
    const std::string long_title(300, 'x');
    write("[quorvel]\r\ntitle_format=" + long_title + "\r\n");
    cue::load_settings();
    EXPECT_EQ(cue::current_options().title_format, long_title.substr(0, 254));
}

TEST_F(settings_file, a_reader_keeps_its_snapshot_while_a_load_publishes_another) {
    write("[quorvel]\r\ntitle_format=%title% of the first load\r\n");
    cue::load_settings();
    // This is a reference, not a copy: the second load has to publish a new object and leave this
    // one alive and unchanged, or the last two checks fail.
    const cue::options& first = cue::current_options();
    write("[quorvel]\r\ntitle_format=%album%\r\nunpack_flac_files=true\r\n");
    cue::load_settings();
    EXPECT_EQ(cue::current_options().title_format, "%album%");
    EXPECT_EQ(first.title_format, "%title% of the first load");
    EXPECT_FALSE(first.unpack_flac_files);
}

TEST_F(settings_file, save_writes_the_eight_keys_in_order_into_a_new_file) {
    cue::load_settings();
    // A copy is needed, since the published options are read-only and serve other readers.
    cue::options saved = cue::current_options();
    saved.unpack_flac_files = true;
    saved.title_format = "%title%";
    cue::save_settings(saved);
    std::istringstream lines(read_back());
    std::vector<std::string> keys;
    std::string line;
    while (std::getline(lines, line)) {
        // The file is read in binary and getline splits only at the line feed, so the carriage
        // return would stay on the line and spoil the comparison.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        keys.push_back(line);
    }
    // The private-profile functions add a new key at the end of its section, so in a new file this
    // order is the order in which save_settings writes the keys.
    const std::vector<std::string> expected = {"[quorvel]",
                                               "unpack_flac_files=true",
                                               "ignore_errors=true",
                                               "media_library=false",
                                               "play_list_features=false",
                                               "unpack_cues_in_media_library=false",
                                               "remove_audio_from_media_library=false",
                                               "title_format=%title%",
                                               "resolve_dead_files=false"};
    EXPECT_EQ(keys, expected);
}

// An absent key and an empty value look the same to a caller, as both come back as an empty
// string. The 2000 characters are cut without any sign of it. These reads need no load_settings
// before them.
TEST_F(settings_file, read_string_answers_empty_for_an_absent_key_and_cuts_at_1023) {
    const std::string long_value(2000, 'v');
    write("[plugins]\r\nMP3=IN_MP3.DLL\r\nOGG=" + long_value + "\r\n");
    const cue::config& config = cue::config::instance();
    EXPECT_EQ(config.read_string("plugins", "FLAC"), "");
    EXPECT_EQ(config.read_string("plugins", "MP3"), "IN_MP3.DLL");
    EXPECT_EQ(config.read_string("plugins", "OGG"), long_value.substr(0, 1023));
    EXPECT_EQ(&config, &cue::config::instance());
}

TEST_F(settings_file, write_string_is_read_back) {
    cue::config::instance().write_string("plugins", "FLAC", "None");
    EXPECT_EQ(cue::config::instance().read_string("plugins", "FLAC"), "None");
    // The section opens the file at its very first byte, with no mark or blank line before it.
    EXPECT_EQ(read_back().find("[plugins]"), 0u);
}

// The rule counts characters and does not look for a dot: in_q.dl loses its last three and becomes
// in_qini. A name shorter than three is replaced whole. A path of 300 is first cut to 260, then
// loses three more, which leaves 257 before the new ending.
TEST(settings_path_for, replaces_exactly_the_last_three_characters) {
    const struct {
        std::string library;
        std::string settings;
    } cases[] = {
        {"C:\\Host\\Plugins\\in_quorvel.dll", "C:\\Host\\Plugins\\in_quorvel.ini"},
        {"C:\\Host\\Plugins\\IN_QUORVEL.DLL", "C:\\Host\\Plugins\\IN_QUORVEL.ini"},
        {"C:\\x\\in_q.dl", "C:\\x\\in_qini"},
        {"C:\\x\\in_q.dllx", "C:\\x\\in_q.dini"},
        {"ab", "ini"},
        {std::string(300, 'p'), std::string(257, 'p') + "ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(cue::settings_path_for(c.library), c.settings);
}

TEST(settings_path_derivation, init_cuts_a_long_library_path_at_260_characters) {
    // Declared before the nested folder, so it is destroyed after it.
    host::player_folder outer;
    std::string deep = outer.root();
    while (deep.size() < 270) deep += "deeper-folder\\";
    host::player_folder folder(deep);
    const std::string library = folder.plugin_path();
    // Without this check, a shorter path would let the test pass without reaching the cut.
    ASSERT_GT(library.size(), 260u);
    // The path is widened character by character, which holds for plain ASCII names.
    HMODULE module = LoadLibraryW(std::wstring(library.begin(), library.end()).c_str());
    ASSERT_NE(module, nullptr);

    In_Module& record = cue::input_module();
    // Init derives the settings path from the library behind this handle, so the handle has to be
    // set first. The record is the one linked into this program; the loaded copy only lends its
    // place on disk.
    record.hDllInstance = module;
    record.Init();
    EXPECT_EQ(cue::settings_path, library.substr(0, 257) + "ini");
    record.Quit();
    FreeLibrary(module);
}

TEST(settings_path_derivation, init_puts_the_settings_beside_the_library) {
    host::player_folder folder;
    HMODULE module = LoadLibraryA(folder.plugin_path().c_str());
    ASSERT_NE(module, nullptr);
    In_Module& record = cue::input_module();
    record.hDllInstance = module;
    record.Init();
    // This is the path the settings_file fixture sets by hand, so those tests work on the file
    // that Init would choose.
    EXPECT_EQ(cue::settings_path, folder.settings_path());
    // Quit comes before the library is released, because the record still holds its handle until
    // then.
    record.Quit();
    FreeLibrary(module);
}

}  // namespace
