// Sheets in the player's media library replaced by their tracks, and the audio files of
// those tracks removed, driven as the player drives it: the stand-in library asks the
// main window for metadata and tells it its item count, and the plug-in, subclassing the
// main window at its general purpose initialisation, reworks the library's store.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "fixture_audio.h"
#include "flac_bytes.h"
#include "media_library.h"
#include "platform/winamp_sdk.h"
#include "player.h"
#include "player_folder.h"

namespace {

using strings = std::vector<std::string>;

// The starts at 0, 7 and 15 seconds of a 30-second a.wav give lengths of 7, 8 and 15 seconds.
// Track 2 names its own performer; track 3 has neither title nor performer, so it shows what comes
// from the head of the sheet and what stays absent.
const char sheet_text[] =
    "PERFORMER \"The Band\"\r\n"
    "TITLE \"The Album\"\r\n"
    "FILE \"a.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    PERFORMER \"Guest\"\r\n"
    "    INDEX 01 00:07:00\r\n"
    "  TRACK 03 AUDIO\r\n    INDEX 01 00:15:00\r\n";

// The defaults unpack sheets and keep audio files, so a test names just the setting it changes.
struct library_settings {
    bool unpack_cues = true;
    bool remove_audio = false;
    bool play_list_features = false;
};

class media_library : public ::testing::Test {
protected:
    // Plug-ins, settings and files are put in the folder before the player is constructed, and the
    // library comes last because it needs the player's main window. A test that wants a further
    // plug-in or setting must add it before calling this.
    void start(library_settings settings = {}, const char* library_title = "Winamp Library") {
        folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
        folder.set_setting("quorvel", "media_library", "true");
        const auto flag = [](bool on) { return on ? "true" : "false"; };
        folder.set_setting("quorvel", "unpack_cues_in_media_library", flag(settings.unpack_cues));
        folder.set_setting("quorvel", "remove_audio_from_media_library",
                           flag(settings.remove_audio));
        folder.set_setting("quorvel", "play_list_features", flag(settings.play_list_features));
        if (settings.play_list_features) LoadLibraryA("comdlg32.dll");
        sheet = folder.write_file("music\\a.cue", sheet_text);
        // The last track has no following INDEX, so its length rests on this file: 30 - 15 = 15
        // seconds.
        audio = folder.write_file("music\\a.wav", fixture::audio_file_of_ms(30000));
        host::player_options options;
        options.general_purpose_plugins = true;
        player = std::make_unique<host::player>(folder, options);
        library = std::make_unique<host::media_library>(player->main_window(), library_title);
    }

    // As the player or a plug-in asks about a file: the request passes the main window.
    LRESULT ask(const std::string& name, const char* key, std::string* value = nullptr) {
        // Zero-filled, so a request nobody answers reads back as an empty string.
        char answer[256] = {};
        extendedFileInfoStruct request = {name.c_str(), key, answer, sizeof answer};
        // SendMessageA returns after the window has handled the request, so the pointers to the
        // local buffer and to the name stay valid for as long as they are used.
        const LRESULT result = SendMessageA(player->main_window(), WM_WA_IPC,
                                            reinterpret_cast<WPARAM>(&request),
                                            IPC_GET_EXTENDED_FILE_INFO);
        if (value) *value = answer;
        return result;
    }

    // Sends the bare count without touching the store, so a test can announce a number that
    // differs from what the library holds.
    void tell_count(WPARAM count) {
        SendMessageA(player->main_window(), WM_WA_IPC, count, IPC_LIBRARY_ITEM_COUNT);
    }

    strings track_names() const { return {sheet + ",1", sheet + ",2", sheet + ",3"}; }

    // Members are destroyed in reverse order: the library goes before the player whose window it
    // was given, and the folder outlives both.
    host::player_folder folder;
    std::string sheet;
    std::string audio;
    std::unique_ptr<host::player> player;
    std::unique_ptr<host::media_library> library;
};

// The library held nothing else, so removing the sheet empties it for a moment and it
// tells the count 0 from inside the rework.
TEST_F(media_library, a_held_sheet_is_replaced_by_its_tracks_with_their_metadata) {
    start();
    library->add_file(sheet);
    ASSERT_EQ(library->names(), track_names());
    // Title, artist and length in seconds. A null title means that the item must have no title at
    // all, which differs from an empty one.
    const struct {
        const char* title;
        const char* artist;
        int length;
    } tracks[] = {{"One", "The Band", 7}, {"Two", "Guest", 8}, {nullptr, "The Band", 15}};
    for (int n = 1; n <= 3; ++n) {
        // at() throws for a missing key; the check of the names above makes sure that all three
        // keys are there.
        const host::library_item& item = library->items().at(sheet + "," + std::to_string(n));
        const auto& expected = tracks[n - 1];
        EXPECT_EQ(item.title, expected.title ? std::optional<std::string>(expected.title)
                                             : std::nullopt)
            << n;
        EXPECT_EQ(item.artist, std::optional<std::string>(expected.artist)) << n;
        EXPECT_EQ(item.album, std::optional<std::string>("The Album")) << n;
        EXPECT_EQ(item.comment, std::nullopt) << n;
        EXPECT_EQ(item.genre, std::nullopt) << n;
        EXPECT_EQ(item.length, expected.length) << n;
        EXPECT_EQ(item.track, n);
        // The sheet gives no date, and the item carries -1 for it, while absent texts are left
        // unset.
        EXPECT_EQ(item.year, -1) << n;
        EXPECT_EQ(item.extended_info, (std::vector<std::pair<std::string, std::string>>{
                                          {"TYPE", "0"}}))
            << n;
    }
}

// A FLAC file is a sheet of its own while FLAC files are unpacked, but only when it carries
// one: a FLAC file without a sheet stays the library's item.
TEST_F(media_library, a_flac_file_with_its_own_sheet_is_replaced_by_its_tracks) {
    // Both calls come before start(), which constructs the player on this folder.
    folder.add_plugin("fixture_flac_decoder.dll", "in_fixflac.dll");
    folder.set_setting("quorvel", "unpack_flac_files", "true");
    // Opened in binary mode, since text mode on Windows would alter line ends and stop at a 0x1A
    // byte. A file that can't be opened yields an empty string, which the assertion below catches
    // before the library is involved.
    std::ifstream made(host::build_folder() + "flac-fixtures\\frames.flac", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(made), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    const std::string flac = folder.write_file("music\\frames.flac", bytes);
    // The marker and a stream information block are all this file has, so it carries no sheet to
    // unpack.
    const std::string plain = folder.write_file(
        "music\\plain.flac",
        "fLaC" + fixture::flac_block(fixture::flac_streaminfo,
                                     fixture::flac_streaminfo_body(44100, 44100), true));
    start();
    library->add_file(flac);
    ASSERT_EQ(library->names(), (strings{flac + ",1", flac + ",2", flac + ",3"}));
    const host::library_item& middle = library->items().at(flac + ",2");
    EXPECT_EQ(middle.title, std::optional<std::string>("Middle"));
    EXPECT_EQ(middle.artist, std::optional<std::string>("A Guest"));
    EXPECT_EQ(middle.album, std::optional<std::string>("Frames In Order"));
    EXPECT_EQ(middle.length, 6);
    EXPECT_EQ(middle.track, 2);
    // Added after the other file was unpacked, so the unpacked tracks must also survive the count
    // that this addition tells.
    library->add_file(plain);
    EXPECT_EQ(library->names(), (strings{flac + ",1", flac + ",2", flac + ",3", plain}));
}

// Both sheets are stored and asked about before the count is told, so a single rework finds two
// sheets to replace. The order of the library's requests then shows whether the counts told during
// that rework started another one.
TEST_F(media_library, a_refresh_asked_for_inside_a_refresh_does_nothing) {
    start();
    const std::string second = folder.write_file("music\\b.cue", sheet_text);
    library->put(sheet);
    library->put(second);
    ASSERT_EQ(ask(sheet, "title"), 1);
    ASSERT_EQ(ask(second, "title"), 1);
    library->notify();
    // Every change tells the count again; a second rework would remove b.cue early.
    const auto& requests = library->requests();
    std::vector<std::pair<LPARAM, std::string>> seen;
    for (const auto& request : requests) seen.emplace_back(request.operation, request.name);
    // The order matters as much as the contents: a.cue is removed and its three tracks added
    // before b.cue is touched. A nested rework would put the removal of b.cue among the tracks of
    // a.cue.
    std::vector<std::pair<LPARAM, std::string>> expected = {{ML_IPC_DB_REMOVEITEM, sheet}};
    for (int n = 1; n <= 3; ++n) {
        expected.emplace_back(ML_IPC_DB_ADDORUPDATEITEM, sheet + "," + std::to_string(n));
    }
    expected.emplace_back(ML_IPC_DB_REMOVEITEM, second);
    for (int n = 1; n <= 3; ++n) {
        expected.emplace_back(ML_IPC_DB_ADDORUPDATEITEM, second + "," + std::to_string(n));
    }
    EXPECT_EQ(seen, expected);
}

// The sheet exists on disk and its metadata is asked for, but the library holds just the audio
// file. Removing the sheet is tried first, and the answer that it isn't held keeps its tracks from
// being added, hence exactly one request.
TEST_F(media_library, a_sheet_the_library_does_not_hold_gets_no_tracks) {
    start();
    library->put(audio);
    ASSERT_EQ(ask(sheet, "title"), 1) << "the player asks about a playlist entry";
    library->notify();
    EXPECT_EQ(library->names(), strings{audio});
    ASSERT_EQ(library->requests().size(), 1u);
    EXPECT_EQ(library->requests()[0].operation, ML_IPC_DB_REMOVEITEM);
    EXPECT_EQ(library->requests()[0].result, ML_NOT_IN_LIBRARY);
}

// One combination of setting and order of adding, with the expected fate of the audio file. The
// name becomes part of the test's name.
struct audio_case {
    const char* name;
    bool remove_audio;
    bool audio_first;  // the audio file is added before the sheet
    bool audio_stays;
};

// The base already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class sheet_audio : public media_library, public ::testing::WithParamInterface<audio_case> {};

TEST_P(sheet_audio, the_audio_of_held_tracks_leaves_the_library_only_when_asked) {
    library_settings settings;
    settings.remove_audio = GetParam().remove_audio;
    start(settings);
    // With this order the audio file is already an item when the sheet is replaced, so the rework
    // has to look back at what the library holds.
    if (GetParam().audio_first) library->add_file(audio);
    library->add_file(sheet);
    // With this order the tracks are in place first, so the names of their audio files must be
    // remembered until the file turns up.
    if (!GetParam().audio_first) library->add_file(audio);
    strings expected = track_names();
    // The audio goes last even when it was added first, because the names compare in name order:
    // a.cue,3 comes before a.wav.
    if (GetParam().audio_stays) expected.push_back(audio);
    EXPECT_EQ(library->names(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    cases, sheet_audio,
    ::testing::Values(audio_case{"removed_added_before", true, true, false},
                      audio_case{"removed_added_after", true, false, false},
                      audio_case{"kept_added_before", false, true, true},
                      audio_case{"kept_added_after", false, false, true}),
    [](const ::testing::TestParamInfo<audio_case>& param) { return param.param.name; });

// Two kinds of remembered names are covered in turn: the audio files of unpacked tracks, then
// sheets asked about but not yet replaced.
TEST_F(media_library, a_count_of_zero_forgets_every_noted_name) {
    library_settings settings;
    settings.remove_audio = true;
    start(settings);
    library->add_file(sheet);
    ASSERT_EQ(library->names(), track_names());
    library->clear();
    // With the same setting and no clear() in between, this file would be removed, as the case
    // removed_added_after shows.
    library->add_file(audio);
    EXPECT_EQ(library->names(), strings{audio}) << "the audio of earlier tracks is forgotten";

    const std::string second = folder.write_file("music\\b.cue", sheet_text);
    library->put(second);
    ASSERT_EQ(ask(second, "title"), 1);
    // The zero comes after the sheet was noted and before the library tells its real count. The
    // notification that follows therefore finds nothing to replace, although b.cue is held.
    tell_count(0);
    library->notify();
    EXPECT_EQ(library->names(), (strings{audio, second})) << "noted sheets are forgotten";
}

TEST_F(media_library, a_name_asked_in_wide_form_is_noted_in_its_ansi_form) {
    start();
    const std::string cafe = folder.write_file("music\\caf\xe9.cue", sheet_text);
    // Widening char by char is right for ASCII alone; a signed char 0xE9 would turn into 0xFFE9.
    // The last 8 characters, the whole file name, are therefore cut off and replaced by a wide
    // literal. The folder's own path has to be ASCII.
    library->add_file_wide(std::wstring(cafe.begin(), cafe.end() - 8) + L"caf\u00e9.cue");
    EXPECT_EQ(library->names(), (strings{cafe + ",1", cafe + ",2", cafe + ",3"}));
    EXPECT_EQ(library->items().at(cafe + ",2").title, std::optional<std::string>("Two"));
}

TEST_F(media_library, a_track_of_undetermined_length_gets_zero_seconds) {
    start();
    // No plug-in plays .ogg: the length of the file's last track is not known.
    folder.write_file("music\\a.ogg", "OggS");
    const std::string unknown = folder.write_file(
        "music\\unknown.cue", "FILE \"a.ogg\" OGG\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                              "TRACK 02 AUDIO\nINDEX 01 00:04:00\n");
    std::string length;
    ASSERT_EQ(ask(unknown + ",2", "length", &length), 1);
    ASSERT_EQ(length, "-1") << "undetermined, not the unknown length minus the start";
    library->add_file(unknown);
    ASSERT_EQ(library->names(), (strings{unknown + ",1", unknown + ",2"}));
    // Known without the audio file, from the two INDEX lines: 4 - 0 seconds.
    EXPECT_EQ(library->items().at(unknown + ",1").length, 4);
    // The -1 answered above must not reach the item as a length.
    EXPECT_EQ(library->items().at(unknown + ",2").length, 0);
}

TEST_F(media_library, the_window_the_library_hands_over_is_used) {
    // The window has another title here, so the plug-in doesn't find it by itself.
    start({}, "Another Library");
    library->add_file(sheet);
    EXPECT_EQ(library->names(), strings{sheet}) << "no library window: the sheet waits";

    // The export is looked up by its exact name, leading underscore included.
    auto hand_over = reinterpret_cast<setMediaLibraryWindow_fn>(reinterpret_cast<void*>(
        GetProcAddress(player->input("in_quorvel.dll")->library, "_setMediaLibraryWindow")));
    ASSERT_NE(hand_over, nullptr);
    EXPECT_EQ(hand_over(library->window()), library->window());
    // No metadata is asked for again: the sheet noted when it was added is still waiting, and the
    // next count is enough to replace it.
    library->notify();
    EXPECT_EQ(library->names(), track_names());
}

TEST_F(media_library, without_unpacking_the_requests_pass_unobserved) {
    library_settings settings;
    settings.unpack_cues = false;
    settings.play_list_features = true;  // the main window is subclassed all the same
    start(settings);
    library->add_file(sheet);
    const std::wstring wide_sheet(sheet.begin(), sheet.end());
    // The same name is added again in wide form, so both kinds of request are covered; the library
    // still ends up with one item.
    library->add_file_wide(wide_sheet);
    EXPECT_EQ(library->names(), strings{sheet});
    EXPECT_TRUE(library->requests().empty());
    EXPECT_EQ(library->items().at(sheet).title, std::optional<std::string>("The Album"))
        << "the player answered through the subclassed window";
    // The sheet is described as a whole: all 30 seconds of a.wav, not the 7 of its first track.
    EXPECT_EQ(library->items().at(sheet).length, 30);
}

}  // namespace
