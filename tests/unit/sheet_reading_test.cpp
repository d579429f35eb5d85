// Tracks of CUE sheets on disk, found through the sheet cache, with audio files on disk
// whose lengths the fixture plug-in in the player folder reports from their headers.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "core/cue_reader.h"
#include "fixture_audio.h"
#include "player_folder.h"
#include "plugin/current_options.h"
#include "plugin/sheet_cache.h"
#include "registry_folder.h"

namespace {

// An audio file of `ms` milliseconds (a multiple of 100): ten frames a second keep long
// files small.
std::string audio_of(std::uint32_t ms) {
    // The length comes out as frames over rate: 181300 ms gives 1813 frames, which last 181.3 s at
    // ten a second. The integer division drops what is below 100 ms, so 150 would make a file of
    // one frame, 100 ms long, and a test that expects 150 would fail.
    fixture::audio_format format;
    format.sample_rate = 10;
    format.frames = ms / 100;
    return fixture::audio_file(format);
}

class sheet_reading : public ::testing::Test {
protected:
    // Changes one option in a copy of the current ones and publishes the whole copy, so the other
    // options keep their values. The tests call it only after they have seen the answer with the
    // option as it was.
    static void look_for_missing_files() {
        cue::options changed = cue::current_options();
        changed.resolve_dead_files = true;
        cue::publish_options(changed);
    }

    // Writing under a name used before replaces that sheet's text on disk but tells the cache
    // nothing. The tests of held sheets rest on this: they write a second text and then watch
    // which of the two answers.
    std::string sheet(const std::string& name, const std::string& text) {
        return folder.write_file("music\\" + name, text);
    }
    void audio(const std::string& name, std::uint32_t ms) {
        folder.write_file("music\\" + name, audio_of(ms));
    }
    // Ends in a backslash, as the directory of a found track does, so a file name can be appended
    // as it is.
    std::string music() const { return folder.root() + "music\\"; }

    // For tracks that must be there. A missing one is recorded as a failure without ending the
    // test, and the empty track returned in its place lets the later expectations run instead of
    // reading through a null handle. The result is a copy, so it does not keep the sheet's reading
    // alive; tests that need that hold the handle themselves.
    static cue::track track(const std::string& sheet_path, int n) {
        const cue::held_track record = cue::find_track(sheet_path, n);
        EXPECT_TRUE(record) << sheet_path << " track " << n;
        return record ? *record : cue::track{};
    }
    // For tracks that may be absent: unlike track(), it records no failure, so it can be asked
    // again and again while waiting for a new reading.
    static bool has_track(const std::string& sheet_path, int n) {
        return cue::find_track(sheet_path, n) != nullptr;
    }
    // A look-up past the trust answers what is held and posts a check to the cache's
    // thread: whether a later look-up sees what that check found, within `ms`.
    template <class Seen>
    static bool seen_within(DWORD ms, Seen seen) {
        // The condition is tried before the clock is looked at, so it runs at least once. The
        // calls to it are look-ups themselves: they do the asking that brings a new reading into
        // view, and a wait without them would see nothing change.
        const ULONGLONG deadline = GetTickCount64() + ms;
        while (!seen()) {
            if (GetTickCount64() > deadline) return false;
            Sleep(10);
        }
        return true;
    }

    // GoogleTest builds a new fixture object for each test, so this initializer runs before each
    // test body. The decoder must lie in the player folder for the lengths of the audio files to
    // be known.
    const host::player_folder& folder =
        test::lay_out({{"fixture_any_decoder.dll", "in_fixture.dll"}});
};

TEST_F(sheet_reading, one_file_with_a_pregap_counts_it_to_the_track_before) {
    // Ten minutes of audio, so the last track gets what remains after its start: 600000 - 420000 =
    // 180000 ms.
    audio("album.wav", 600000);
    const std::string path = sheet("album.cue",
                                   "PERFORMER \"Band\"\r\nTITLE \"Album\"\r\n"
                                   "FILE \"album.wav\" WAVE\r\n"
                                   "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n"
                                   "    INDEX 01 00:00:00\r\n"
                                   "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n"
                                   "    PERFORMER \"Guest\"\r\n"
                                   "    INDEX 00 04:08:00\r\n    INDEX 01 04:10:00\r\n"
                                   "    INDEX 02 05:00:00\r\n"
                                   "  TRACK 03 AUDIO\r\n    INDEX 01 07:00:00\r\n");
    // Track 2 starts at its INDEX 01, 04:10 or 250000 ms, not at its INDEX 00 two seconds earlier;
    // those two seconds are part of track 1's 250000. Its INDEX 02 at 05:00 changes neither start
    // nor length: it runs to track 3 at 07:00, 420000 - 250000 = 170000 ms. Track 3 has no TITLE
    // of its own and is expected with an empty one, not with the album's.
    const struct {
        int number;
        int start;
        int length;
        const char* title;
        const char* performer;
    } expected[] = {{1, 0, 250000, "One", "Band"},
                    {2, 250000, 170000, "Two", "Guest"},
                    {3, 420000, 180000, "", "Band"}};
    for (const auto& e : expected) {
        const cue::track t = track(path, e.number);
        EXPECT_EQ(cue::start_ms(t), e.start) << e.number;
        EXPECT_EQ(cue::length_ms(t), e.length) << e.number;
        EXPECT_EQ(t.title, e.title);
        EXPECT_EQ(t.performer, e.performer) << "the album performer when a track names none";
        EXPECT_EQ(t.album, "Album");
        EXPECT_EQ(t.album_performer, "Band");
        EXPECT_EQ(t.directory, music());
        EXPECT_EQ(t.file_name, "album.wav");
        // This holds for the last track too, which ends with the file and has no track after it.
        EXPECT_TRUE(t.seamless_next);
    }
}

TEST_F(sheet_reading, one_file_per_track_each_lasts_its_file) {
    audio("1.wav", 181300);
    audio("2.wav", 94200);
    audio("3.wav", 300000);
    const std::string path = sheet("per-track.cue",
                                   "FILE \"1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                   "FILE \"2.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
                                   "FILE \"3.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n");
    // Indexed by track number; the zero only fills the place before track 1.
    const int lengths[] = {0, 181300, 94200, 300000};
    for (int n = 1; n <= 3; ++n) {
        const cue::track t = track(path, n);
        EXPECT_EQ(cue::start_ms(t), 0);
        EXPECT_EQ(cue::length_ms(t), lengths[n]);
        EXPECT_EQ(t.file_name, std::to_string(n) + ".wav");
        // A track that lasts to the end of its file counts as seamless although the next one
        // begins in another file. The test below has the opposite case.
        EXPECT_TRUE(t.seamless_next);
    }
}

TEST_F(sheet_reading, a_pregap_in_the_previous_file_ends_that_track_there) {
    audio("a.wav", 300000);
    audio("b.wav", 200000);
    // Track 2 has its INDEX 00 in a.wav and its INDEX 01 in b.wav. The first ends track 1, the
    // second decides in which file track 2 lies and where it starts.
    const std::string path = sheet("gap.cue",
                                   "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                   "  TRACK 02 AUDIO\n    INDEX 00 04:10:20\n"
                                   "FILE \"b.wav\" WAVE\n    INDEX 01 00:00:00\n");
    const cue::track one = track(path, 1);
    // CUE times count 75 frames a second: 04:10:20 is 250 s and 20/75 s, which is 266.67 ms cut
    // down to 266.
    EXPECT_EQ(cue::length_ms(one), 250266);
    // 49734 ms of a.wav are left after track 1 ends, so playing on in that file would not lead
    // into track 2.
    EXPECT_FALSE(one.seamless_next);
    const cue::track two = track(path, 2);
    EXPECT_EQ(two.file_name, "b.wav");
    EXPECT_EQ(cue::start_ms(two), 0);
    EXPECT_EQ(cue::length_ms(two), 200000);
}

TEST_F(sheet_reading, keywords_in_any_case_and_behind_a_byte_order_mark) {
    audio("a.wav", 90000);
    // The keywords mix upper and lower case within one sheet, for the album as well as for the
    // tracks. Track 2 starts at one minute of a 90 s file, which leaves it 30 s.
    const std::string lower = sheet("lower.cue",
                                    "title \"Album\"\nfile \"a.wav\" wave\ntrack 01 audio\n"
                                    "Title \"One\"\nindex 01 00:00:00\ntRaCk 02 audio\n"
                                    "INDEX 01 01:00:00\n");
    EXPECT_EQ(track(lower, 1).title, "One");
    EXPECT_EQ(track(lower, 1).album, "Album");
    EXPECT_EQ(cue::length_ms(track(lower, 2)), 30000);
    // Were the three bytes of the mark taken as text, they would stick to the first keyword, and
    // it is the album's TITLE that would be lost.
    const std::string marked = sheet("marked.cue",
                                     "\xEF\xBB\xBFTITLE \"Album\"\nFILE \"a.wav\" WAVE\n"
                                     "TRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    EXPECT_EQ(track(marked, 1).album, "Album") << "the mark of a UTF-8 sheet is skipped";
}

TEST_F(sheet_reading, a_track_whose_audio_is_missing_is_absent) {
    audio("here.wav", 100000);
    // Three cases in one sheet: a file that is there, one that is nowhere, and one whose name
    // exists in the sheet's folder but not in the subfolder that the sheet names. The third must
    // not fall back to the file beside the sheet, and the two missing files must not take track 1
    // down with them.
    const std::string path = sheet("partly.cue",
                                   "FILE \"here.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                   "FILE \"gone.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
                                   "FILE \"sub\\here.wav\" WAVE\n  TRACK 03 AUDIO\n"
                                   "    INDEX 01 00:00:00\n");
    EXPECT_EQ(cue::length_ms(track(path, 1)), 100000);
    EXPECT_FALSE(has_track(path, 2));
    EXPECT_FALSE(has_track(path, 3));
    // A sheet that does not exist and an empty path answer like a track that is not there: with a
    // null handle.
    EXPECT_FALSE(has_track(music() + "no such sheet.cue", 1));
    EXPECT_FALSE(has_track("", 1));
}

TEST_F(sheet_reading, a_moved_audio_file_is_found_when_asked_to) {
    // The audio has the name the sheet gives but another extension, and that is the move this test
    // is about.
    audio("album.ape", 120000);
    const std::string text = "FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    const std::string off = sheet("off.cue", text);
    EXPECT_FALSE(has_track(off, 1));
    look_for_missing_files();
    // The same text goes under a second name because the first sheet is held with no tracks by
    // now. Asking for off.cue again could give that held answer instead of a reading made with the
    // option on.
    const std::string on = sheet("on.cue", text);
    const cue::track moved = track(on, 1);
    EXPECT_EQ(moved.file_name, "album.ape");
    EXPECT_EQ(cue::length_ms(moved), 120000);
}

TEST_F(sheet_reading, audio_under_the_sheets_own_name_stands_in_for_its_one_file) {
    audio("Album.flac", 200000);
    // CD1.wav does not exist under any extension, so the sheet's own name is the only thing that
    // can lead to Album.flac.
    const std::string one_file = "FILE \"CD1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                 "  TRACK 02 AUDIO\n    INDEX 01 01:00:00\n";
    const std::string off = sheet("Album.cue", one_file);
    EXPECT_FALSE(has_track(off, 1)) << "only while missing files are looked for";

    look_for_missing_files();
    // On a file system that ignores case this is the same file as Album.cue, written again. The
    // look-up under the new spelling must still give a fresh answer and not the one from before
    // the option changed. The audio is found although its name differs from the sheet's in case.
    const std::string on = sheet("album.CUE", one_file);
    EXPECT_EQ(track(on, 1).file_name, "Album.flac");
    // Track 2 starts at one minute, so it gets 200000 - 60000 = 140000 ms of the file that stands
    // in.
    EXPECT_EQ(cue::length_ms(track(on, 2)), 140000);

    // With two FILE values there is no telling which of them Album.flac would stand for, so
    // neither track gets it.
    const std::string two_files = sheet("album.cue",
                                        "FILE \"CD1.wav\" WAVE\n  TRACK 01 AUDIO\n"
                                        "    INDEX 01 00:00:00\nFILE \"CD2.wav\" WAVE\n"
                                        "  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
    EXPECT_FALSE(has_track(two_files, 1)) << "a sheet of two audio files is not one file";
}

TEST_F(sheet_reading, sheet_paths_resolve_relative_and_absolute_file_values) {
    audio("sub\\a.wav", 1000);
    const std::string absolute = music() + "sub\\a.wav";
    // Takes off the two characters of the drive, such as "C:", and leaves a path that begins with
    // a backslash. It must then resolve on the sheet's drive.
    const std::string root_relative = absolute.substr(2);  // without the drive
    const std::string path = sheet("paths.cue",
                                   "FILE \"sub\\a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                   "FILE \"" + absolute + "\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
                                   "FILE \"" + root_relative + "\" WAVE\nTRACK 03 AUDIO\n"
                                   "INDEX 01 00:00:00\n");
    // Three names for one file: the tracks follow each other in it.
    for (int n = 1; n <= 3; ++n) {
        const cue::track t = track(path, n);
        EXPECT_EQ(t.directory + t.file_name, absolute) << n;
        // The three tracks all start at 0 in the same file. A track ends where the next one in its
        // file starts, so tracks 1 and 2 last nothing and track 3 gets the whole 1000 ms. Had the
        // three spellings been taken for three files, each track would last 1000.
        EXPECT_EQ(cue::length_ms(t), n == 3 ? 1000 : 0) << n;
    }
}

TEST_F(sheet_reading, the_first_of_two_tracks_with_one_number_is_kept) {
    audio("a.wav", 60000);
    const std::string path = sheet("twice.cue",
                                   "FILE \"a.wav\" WAVE\nTRACK 05 AUDIO\nTITLE \"first\"\n"
                                   "INDEX 01 00:00:00\nTRACK 05 AUDIO\nTITLE \"second\"\n"
                                   "INDEX 01 00:30:00\n");
    EXPECT_EQ(track(path, 5).title, "first");
    // The second TRACK 05 cannot be looked up, but its start at 30 s still ends the first one;
    // otherwise the length would be the file's 60000.
    EXPECT_EQ(cue::length_ms(track(path, 5)), 30000);
}

// A held sheet is trusted for two seconds: a request for a track it lacks fails without
// reading the file. Then its file is looked at on the cache's thread, and read again at a
// later look-up since it changed.
TEST_F(sheet_reading, a_held_sheet_is_trusted_for_a_while_then_read_again_once_changed) {
    audio("a.wav", 60000);
    const std::string first =
        sheet("first.cue", "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"old\"\nINDEX 01 00:00:00\n");
    // This look-up makes the sheet held. The two expectations after the rewrite rely on running
    // within the two seconds of trust that begin with this reading.
    EXPECT_EQ(track(first, 1).title, "old");

    sheet("first.cue", "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"new\"\nINDEX 01 00:00:00\n"
                       "TRACK 02 AUDIO\nINDEX 01 00:30:00\n");
    EXPECT_EQ(track(first, 1).title, "old");
    EXPECT_FALSE(has_track(first, 2));

    // The extra 100 ms puts the next look-up clearly past the trust and not on its edge.
    Sleep(static_cast<DWORD>(cue::sheet_trusted_ms) + 100);
    EXPECT_EQ(track(first, 1).title, "old") << "answered as held while it is checked";
    EXPECT_TRUE(seen_within(2000, [&] { return has_track(first, 2); }));
    // Once track 2 is seen, the new reading is in place as a whole, so track 1 must come from it
    // too.
    EXPECT_EQ(track(first, 1).title, "new");
}

// A handle shares the reading it came from: when the sheet is dropped or read again, what
// it points to stays as it was read, while the next look-up answers the new reading.
TEST_F(sheet_reading, a_handle_outlives_a_new_reading_of_its_sheet) {
    audio("a.wav", 60000);
    const struct {
        const char* name;
        // A plain function pointer, which the lambdas below can convert to because none of them
        // captures at this level. The last one can still call seen_within and has_track since
        // those are static members of the fixture.
        void (*drop)(const std::string& path);
    } ways[] = {
        {"forgotten.cue", [](const std::string& path) { cue::forget_sheet(path); }},
        {"all-forgotten.cue", [](const std::string&) { cue::forget_all_sheets(); }},
        {"edited.cue",
         [](const std::string& path) {
             Sleep(static_cast<DWORD>(cue::sheet_trusted_ms) + 100);
             cue::find_track(path, 1);  // posts the check
             // The result is not looked at here: if the new reading never shows, the expectations
             // on track 1's title and on track 2 fail after the call and name the way that failed.
             seen_within(2000, [&] { return has_track(path, 2); });
         }},
    };
    // Thirty characters are too long for a string's inner buffer, so the text has an allocation of
    // its own. If the handle did not keep its reading alive, the comparison at the end would read
    // freed memory instead of bytes that happen to be still in place.
    const std::string old_title = "The title of the first reading";  // on the heap
    for (const auto& way : ways) {
        const std::string path = sheet(way.name, "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"" +
                                                     old_title + "\"\nINDEX 01 00:00:00\n");
        // The handle is taken before the rewrite and kept through the drop. It is used directly
        // and not through track(), whose copy would pass this test whatever happened to the
        // reading.
        const cue::held_track old_record = cue::find_track(path, 1);
        ASSERT_TRUE(old_record) << way.name;

        sheet(way.name, "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"new\"\nINDEX 01 00:00:00\n"
                        "TRACK 02 AUDIO\nINDEX 01 00:30:00\n");
        way.drop(path);
        EXPECT_EQ(track(path, 1).title, "new") << way.name;
        EXPECT_TRUE(has_track(path, 2)) << way.name;
        EXPECT_EQ(old_record->title, old_title) << way.name;
        // In the first reading track 1 was alone and had the whole 60 s; in the new one it ends at
        // 30 s. The length therefore shows that the old record was not updated in place.
        EXPECT_EQ(cue::length_ms(*old_record), 60000) << way.name;
    }

    // The same holds for a whole sheet's tracks.
    const cue::held_tracks old_sheet = cue::sheet_tracks(music() + "forgotten.cue");
    ASSERT_TRUE(old_sheet);
    sheet("forgotten.cue", "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"newer\"\nINDEX 01 00:00:00\n");
    cue::forget_sheet(music() + "forgotten.cue");
    ASSERT_TRUE(cue::sheet_tracks(music() + "forgotten.cue"));
    EXPECT_EQ(cue::sheet_tracks(music() + "forgotten.cue")->size(), 1u);
    EXPECT_EQ(old_sheet->size(), 2u);
    EXPECT_EQ(old_sheet->at(1).title, "new");
}

// The stamp a sheet was read with is the one its checks find while the file stays as it
// was: the held tracks still answer, though the audio has gone since they were read.
// Past its two seconds, a sheet whose file and measured audio keep their size and time is
// not read again: here the audio's bytes change under the same size and time, which only a
// new reading would see. A second sheet, edited, is checked after it: once its edit shows,
// the first check has run.
TEST_F(sheet_reading, an_unchanged_sheet_is_not_read_again_after_its_check) {
    audio("kept.wav", 60000);
    const std::string path = sheet(
        "kept.cue", "FILE \"kept.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"held\"\nINDEX 01 00:00:00\n");
    EXPECT_EQ(cue::length_ms(track(path, 1)), 60000);
    const std::string witness_text = "FILE \"kept.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    // The witness names the same audio as the first sheet and is read before anything changes, so
    // both are held when the audio and the witness's text are altered.
    const std::string witness = sheet("witness.cue", witness_text);
    EXPECT_TRUE(has_track(witness, 1));

    const std::string wav = music() + "kept.wav";
    // Opened without sharing, so nothing else can open the audio while it is altered. It has to be
    // closed again before the look-ups, or a new reading could not open it.
    const HANDLE file = CreateFileA(wav.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written = {};
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
    fixture::audio_format shorter;
    shorter.frames = 30000;  // the header tells 30 s; the file keeps its size
    const std::string header = fixture::audio_header(shorter);
    DWORD done = 0;
    // Overwrites only the header at the start of the file, which leaves the size as it was.
    ASSERT_TRUE(WriteFile(file, header.data(), static_cast<DWORD>(header.size()), &done, nullptr));
    // Has to come after the write, which by itself would give the file a new time and so a change
    // for the check to find.
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);

    sheet("witness.cue", witness_text + "TRACK 02 AUDIO\nINDEX 01 00:30:00\n");

    Sleep(static_cast<DWORD>(cue::sheet_trusted_ms) + 100);
    // The order of these look-ups matters: this one posts the check of kept.cue, the next one that
    // of the witness. Swapped, the witness's edit could show before kept.cue was checked, and the
    // expectation after the wait would prove nothing.
    EXPECT_EQ(cue::length_ms(track(path, 1)), 60000) << "answered as held while it is checked";
    EXPECT_FALSE(has_track(witness, 2)) << "answered as held while it is checked";
    ASSERT_TRUE(seen_within(2000, [&] { return has_track(witness, 2); })) << "no check ran";
    EXPECT_EQ(cue::length_ms(track(path, 1)), 60000) << "the check found a change that was not made";
    // Shows that the altered header does tell 30 s once it is read. Without this the 60000 above
    // could just as well mean that the change to the audio had no effect.
    cue::forget_sheet(path);
    EXPECT_EQ(cue::length_ms(track(path, 1)), 30000) << "read again, the audio's new length";
}

TEST_F(sheet_reading, sheet_tracks_needs_a_track_one) {
    audio("a.wav", 60000);
    const auto all = cue::sheet_tracks(sheet("three.cue",
                                             "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                             "TRACK 02 AUDIO\nINDEX 01 00:10:00\n"
                                             "TRACK 03 AUDIO\nINDEX 01 00:20:00\n"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 3u);
    // The tracks are ordered by number, so the last entry is track 3: 60000 - 20000 = 40000 ms.
    EXPECT_EQ(cue::length_ms(all->rbegin()->second), 40000);
    // The sheet has a track whose audio is there, yet without a track 1 the whole answer is null
    // and not a map of one.
    EXPECT_FALSE(cue::sheet_tracks(sheet("no-one.cue", "FILE \"a.wav\" WAVE\nTRACK 02 AUDIO\n"
                                                       "INDEX 01 00:00:00\n")));
}

TEST_F(sheet_reading, list_sheet_tracks_reads_the_upper_case_track_lines) {
    // These lines have no FILE and no INDEX, so the list comes from the TRACK lines alone. A
    // number equal to the one just before it is listed once, while one that returns later is
    // listed again: 1, 2, 2, 3, 1 gives 1, 2, 3, 1.
    EXPECT_EQ(cue::list_sheet_tracks(sheet("order.cue", "TRACK 1\nTRACK 2\nTRACK 2\nTRACK 3\nTRACK 1\n")),
              (std::vector<int>{1, 2, 3, 1}));
    // Lower case lines are not listed here, although looking up a track takes the keywords in any
    // case.
    EXPECT_TRUE(cue::list_sheet_tracks(sheet("lower.cue", "track 1\ntrack 2\n")).empty());
    EXPECT_TRUE(cue::list_sheet_tracks(music() + "absent.cue").empty());
}

// A sheet that was read is held whatever it gave, no track included: the answer is not
// worked out again on every call. A file that cannot be opened is not held.
TEST_F(sheet_reading, a_sheet_without_tracks_is_remembered_until_it_is_forgotten) {
    const std::string text = "FILE \"late.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    const std::string path = sheet("late.cue", text);
    EXPECT_FALSE(has_track(path, 1)) << "its audio is missing";
    audio("late.wav", 60000);
    EXPECT_FALSE(has_track(path, 1)) << "held: the file is not read again";
    cue::forget_sheet(path);
    EXPECT_EQ(cue::length_ms(track(path, 1)), 60000);

    // The other half of the rule: nothing is forgotten between these two look-ups, so the second
    // succeeds only if the first left no entry behind.
    const std::string absent = music() + "absent.cue";
    EXPECT_FALSE(has_track(absent, 1));
    sheet("absent.cue", text);
    EXPECT_TRUE(has_track(absent, 1)) << "a sheet that could not be opened was not held";
}

// Text larger than any sheet is not read at all: no tracks, remembered, and no expansion.
TEST_F(sheet_reading, a_sheet_file_larger_than_a_sheet_can_be_has_no_tracks) {
    audio("a.wav", 60000);
    const std::string text = "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    // Makes a sheet of exactly `size` bytes: the text is written first and the file's end is then
    // moved out. Both sizes start from the same good text, so only the length can explain a
    // different answer.
    const auto sized = [&](const std::string& name, std::size_t size) {
        const std::string path = sheet(name, text);
        // The rest is a hole of zeros on the file system below.
        const HANDLE file =
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // An ASSERT cannot be used here, as it returns without a value and this lambda returns the
        // path.
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(size);
        EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
        EXPECT_TRUE(SetEndOfFile(file));
        CloseHandle(file);
        return path;
    };
    // The limit itself is still allowed, and the zeros after the text neither hide the track nor
    // add one. One byte more, below, and all three ways of asking come back empty.
    const std::string largest = sized("largest.cue", cue::max_sheet_bytes);
    EXPECT_EQ(cue::length_ms(track(largest, 1)), 60000);
    EXPECT_EQ(cue::list_sheet_tracks(largest), std::vector<int>{1});

    const std::string over = sized("over.cue", cue::max_sheet_bytes + 1);
    EXPECT_FALSE(has_track(over, 1));
    EXPECT_FALSE(cue::sheet_tracks(over));
    EXPECT_TRUE(cue::list_sheet_tracks(over).empty());
    // The sheet on disk is small and good again, but the look-up that follows still gets the
    // answer held for the large one.
    sheet("over.cue", text);
    EXPECT_FALSE(has_track(over, 1)) << "the answer is held like any other";
}

TEST_F(sheet_reading, threads_may_look_tracks_up_at_the_same_time) {
    audio("a.wav", 60000);
    std::vector<std::string> sheets;
    // None of these sheets is looked up before the threads start, so first readings and held
    // answers get mixed. Sheet i has its own album name and starts track 2 at 10 + i seconds, from
    // 10 to 39, so a record taken from another sheet is noticed.
    for (int i = 0; i < 30; ++i) {
        sheets.push_back(sheet("s" + std::to_string(i) + ".cue",
                               "TITLE \"Album " + std::to_string(i) +
                                   "\"\nFILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                   "TRACK 02 AUDIO\nINDEX 01 00:" + std::to_string(10 + i) +
                                   ":00\n"));
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // `t` is captured by value since the loop goes on changing it; the rest is captured by
        // reference and stays valid because the threads are joined within this function.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // 7 and 30 share no factor, so thirty rounds take a thread through all thirty
                // sheets: thread 0 goes 0, 7, 14, 21, 28, 5 and so on. Adding `t` lets the eight
                // threads begin at different sheets and still meet at the same ones.
                const int i = (round * 7 + t) % 30;
                const cue::held_track record = cue::find_track(sheets[i], 2);
                if (!record || cue::start_ms(*record) != (10 + i) * 1000 ||
                    record->album != "Album " + std::to_string(i)) {
                    ++wrong;
                }
            }
        });
    }
    // The count is compared only after all threads have ended; before that it could still grow.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
