// Audio files that a sheet names but that are missing, and their search among files of the
// same stem, on real folders, with the fixture plug-ins in the player folder deciding
// which extensions are playable. Every test case builds the registry of its own process.
#include "platform/missing_audio.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fixture_audio.h"
#include "registry_folder.h"

namespace {

struct check_case {
    const char* file_name;  // as the sheet names it
    bool resolve_dead_files;
    bool found;
    const char* file_name_after;
};

class missing_audio : public ::testing::Test {
protected:
    std::string music() const { return folder_->root() + "Music\\"; }
    void file(const std::string& name) {
        folder_->write_file("Music\\" + name, fixture::audio_file_of_ms(1000));
    }
    cue::audio_location named(const std::string& file_name) const {
        return {music(), file_name};
    }
    void lay_out(const std::vector<test::plugin_copy>& plugins) {
        folder_ = &test::lay_out(plugins);
    }
    // The file as named when it exists, else a moved one while those are looked for.
    void expect(const check_case& c) {
        const cue::audio_location audio = named(c.file_name);
        std::optional<cue::audio_location> found;
        if (cue::audio_stamp(audio)) {
            found = audio;
        } else if (c.resolve_dead_files) {
            found = cue::find_moved_audio_file(audio);
        }
        EXPECT_EQ(found.has_value(), c.found)
            << '"' << c.file_name << "\" resolve " << c.resolve_dead_files;
        const cue::audio_location after = found.value_or(audio);
        EXPECT_EQ(after.file_name, c.file_name_after) << '"' << c.file_name << '"';
        EXPECT_EQ(after.directory, audio.directory);
    }

    const host::player_folder* folder_ = nullptr;
};

TEST_F(missing_audio, a_moved_file_is_found_only_when_resolving_and_only_by_its_stem) {
    lay_out({{"fixture_flac.dll", "in_flac.dll"}});
    file("Album.flac");
    file("Album");
    file("Album.cue");
    file("Single.flac");
    file("Other.log");
    folder_->write_file("Music\\Track.flac\\inside.txt", "a folder, not an audio file");
    const check_case cases[] = {
        {"Album.wav", true, true, "Album.flac"},
        {"Album.wav", false, false, "Album.wav"},
        {"Album.flac", false, true, "Album.flac"},  // present: no search
        {"", false, true, ""},                      // the sheet's folder itself exists
        {"Single", true, false, "Single"},          // no extension: no search
        {"Track.wav", true, false, "Track.wav"},    // only a folder of that stem
        {"Other.wav", true, false, "Other.wav"},    // nothing playable of that stem
        {"Nothing.wav", true, false, "Nothing.wav"},
        {"Al*.wav", true, false, "Al*.wav"},  // a wildcard is no stem
        {"Al?um.wav", true, false, "Al?um.wav"},
    };
    for (const auto& c : cases) expect(c);
}

TEST_F(missing_audio, files_that_no_module_plays_are_passed_over) {
    lay_out({{"fixture_ape.dll", "in_ape.dll"}});
    for (const char* name : {"Album.aac", "Album.cue", "Album.log", "Album.ape"}) file(name);
    const auto moved = cue::find_moved_audio_file(named("Album.wav"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->file_name, "Album.ape");
}

TEST_F(missing_audio, among_playable_files_the_first_by_name_wins_letter_case_aside) {
    lay_out({{"fixture_flac.dll", "in_flac.dll"}, {"fixture_ape.dll", "in_ape.dll"}});
    // By bytes "Album.FLAC" comes first; without regard to case "Album.ape" does.
    file("Album.FLAC");
    file("Album.ape");
    expect({"Album.wav", true, true, "Album.ape"});
}

}  // namespace
