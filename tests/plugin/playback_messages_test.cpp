// Why a track does not play, told in message boxes while ignore_errors is off, and
// silently refused while it is on: real boxes, read and dismissed as a user would.
#include <windows.h>

#include <gtest/gtest.h>

#include "fixture_audio.h"
#include "message_boxes.h"
#include "player.h"
#include "player_folder.h"

namespace {

// Each track has an audio file of its own, so each failure belongs to one track number. Tracks 2
// and 3 point to valid audio and fail for the file name alone; track 4 has a good name and bad
// contents.
const char sheet_text[] =
    "FILE \"good.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
    "FILE \"noext\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
    "FILE \"song.ogg\" OGG\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n"
    "FILE \"broken.wav\" WAVE\nTRACK 04 AUDIO\nINDEX 01 00:00:00\n"
    "FILE \"vanishing.wav\" WAVE\nTRACK 05 AUDIO\nINDEX 01 00:00:00\n";

class playback_messages : public ::testing::TestWithParam<bool> {
protected:
    // The setting and the files are written before the player is constructed. Every test runs
    // twice, with ignore_errors off and on.
    void SetUp() override {
        folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
        folder.set_setting("quorvel", "ignore_errors", ignore_errors() ? "true" : "false");
        sheet = folder.write_file("music\\album.cue", sheet_text);
        music = folder.root() + "music\\";
        folder.write_file("music\\good.wav", fixture::audio_file_of_ms(1000));
        folder.write_file("music\\noext", fixture::audio_file_of_ms(1000));
        folder.write_file("music\\song.ogg", fixture::audio_file_of_ms(1000));
        folder.write_file("music\\broken.wav", "not audio at all");
        folder.write_file("music\\vanishing.wav", fixture::audio_file_of_ms(1000));
        player = std::make_unique<host::player>(folder);
    }

    bool ignore_errors() const { return GetParam(); }

    // Plays the address and answers every box it shows.
    std::vector<host::shown_box> boxes_of(const std::string& name, int expected_result,
                                          std::size_t expected_boxes) {
        // The answerer has to exist before Play: a message box holds up the call that shows it
        // until somebody dismisses it.
        host::message_box_answerer answerer;
        EXPECT_EQ(player->quorvel().Play(name.c_str()), expected_result) << name;
        // With errors ignored no box is waited for, but whatever was shown is still returned, so
        // an unwanted box is noticed.
        const auto shown = answerer.wait_for(ignore_errors() ? 0 : expected_boxes, 5000);
        player->quorvel().Stop();
        return shown;
    }

    // With errors ignored the texts are disregarded and no box may have appeared. Otherwise
    // number, order, text, caption and owner must all match.
    void expect_boxes(const std::vector<host::shown_box>& shown,
                      const std::vector<std::string>& texts) {
        if (ignore_errors()) {
            EXPECT_TRUE(shown.empty());
            return;
        }
        // An assertion rather than an expectation, because the loop indexes shown by the size of
        // texts.
        ASSERT_EQ(shown.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(shown[i].text, texts[i]);
            EXPECT_EQ(shown[i].caption, "Quorvel");
            EXPECT_EQ(shown[i].owner, player->main_window());
            EXPECT_FALSE(shown[i].has_cancel);
        }
    }

    host::player_folder folder;
    std::string sheet;
    std::string music;
    std::unique_ptr<host::player> player;
};

TEST_P(playback_messages, a_track_the_sheet_lacks) {
    // The sheet ends at track 5, so number 9 can't be found.
    expect_boxes(boxes_of(sheet + ",9", -1, 1), {"parse error: '" + sheet + "' track: '9'"});
}

TEST_P(playback_messages, an_audio_file_without_an_extension) {
    expect_boxes(boxes_of(sheet + ",2", -1, 1),
                 {"audio file has no file extension: '" + music + "noext'"});
}

TEST_P(playback_messages, no_module_for_the_extension) {
    expect_boxes(boxes_of(sheet + ",3", -1, 1),
                 {"couldn't find a suitable plugin for loading files with the file extension: "
                  "'ogg'"});
}

TEST_P(playback_messages, the_module_fails_to_play) {
    expect_boxes(boxes_of(sheet + ",4", -1, 1),
                 {"plugin reported error #'-1' when trying to play file '" + music +
                  "broken.wav'"});
}

TEST_P(playback_messages, an_audio_file_gone_since_the_sheet_was_read) {
    // Asking for the length makes the plug-in read the sheet while the file is still there; 1000
    // ms proves that it did. Only then is the file deleted, so the track is known but its audio is
    // gone.
    int length = 0;
    player->quorvel().GetFileInfo((sheet + ",5").c_str(), nullptr, &length);
    ASSERT_EQ(length, 1000);
    ASSERT_TRUE(DeleteFileA((music + "vanishing.wav").c_str()));
    // The start is tried all the same, and its failure told as well.
    expect_boxes(boxes_of(sheet + ",5", -1, 2),
                 {"file doesn't exist: '" + music + "vanishing.wav'",
                  "plugin reported error #'-1' when trying to play file '" + music +
                      "vanishing.wav'"});
}

TEST_P(playback_messages, a_good_track_plays_without_a_word) {
    // The counterpart of the failures: Play returns 0 and no box is shown under either setting.
    expect_boxes(boxes_of(sheet + ",1", 0, 0), {});
}

INSTANTIATE_TEST_SUITE_P(ignore_errors, playback_messages, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& on) {
                             // The suite's readable suffix, so a failure tells which setting it
                             // ran with.
                             return on.param ? "on" : "off";
                         });

}  // namespace
