// Shows what the player sees of the plug-in: lays out a player folder with the plug-in and
// a decoding fixture plug-in beside it, loads every input plug-in as the player does, and
// prints the plug-in's record, its answers and the options it loaded. Then it adds an
// example sheet to the playlist, shows each entry's title and length, plays the tracks
// and prints the timeline of what the listener heard. Last, the same with a decoder as
// imprecise as real ones, at 44.1 kHz: the frames on both sides of each track boundary.
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "fixture_audio.h"
#include "memory_output.h"
#include "player.h"
#include "player_folder.h"
#include "plugin/current_options.h"
#include "plugin/settings.h"

namespace {

// The player's texts are in the ANSI code page; the terminal reads UTF-8.
std::string utf8(const std::string& ansi) {
    wchar_t wide[4096] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide, 4096);
    // Three bytes for each UTF-16 unit is the worst case: a single unit takes at most three, and a
    // surrogate pair takes four for its two units.
    char out[4096 * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

// Writes the text by its length and never as a format, so a percent sign in a title or in
// title_format comes out as it is.
void print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

const char* on_off(bool flag) { return flag ? "true" : "false"; }

// Three tracks in one audio file of 20 s, the second with a pregap of one second.
const char example_sheet[] =
    "REM COMMENT \"An example for the Quorvel test host\"\r\n"
    "PERFORMER \"The Fixtures\"\r\n"
    "TITLE \"Frames In Order\"\r\n"
    "FILE \"Example.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n"
    "    TITLE \"Opening\"\r\n"
    "    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n"
    "    TITLE \"Middle\"\r\n"
    "    PERFORMER \"A Guest\"\r\n"
    "    INDEX 00 00:06:00\r\n"
    "    INDEX 01 00:07:00\r\n"
    "  TRACK 03 AUDIO\r\n"
    "    TITLE \"Closing\"\r\n"
    "    INDEX 01 00:13:37\r\n";
// The sheet gives track 3 no end of its own, so the length of the audio file decides where it
// stops.
constexpr std::uint32_t example_ms = 20000;

// Passes all three numbers whatever the format uses; printf ignores the surplus ones. Each
// conversion in the format must be a long long one, such as %lld, and there can be three at most.
// Texts such as titles are joined on outside, never put through the format. A result over 255
// characters is cut.
std::string text_of(const char* format, long long a, long long b = 0, long long c = 0) {
    char line[256];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

// Plays the example's tracks one after the other and prints what happened.
void play_example(host::player& player) {
    In_Module& quorvel = player.quorvel();
    print("");
    print("Playlist after adding Music\\Example.cue and playing it (the sheet becomes its tracks):");
    for (std::size_t i = 0; i < player.playlist().size(); ++i) {
        char title[GETFILEINFO_TITLE_LENGTH] = {};
        int length = -1;
        quorvel.GetFileInfo(player.playlist()[i].c_str(), title, &length);
        // The length is in milliseconds: 6493 gives 6493 / 60000 = 0 minutes, 6493 / 1000 % 60 = 6
        // seconds and a rest of 493, shown as [0:06.493].
        print(text_of("  %lld. ", static_cast<long long>(i + 1)) + utf8(title) +
              text_of("  [%lld:%02lld.%03lld]", length / 60000, length / 1000 % 60, length % 1000));
    }

    print("");
    print("Timeline (1 frame = 1 ms of audio; the player's clock moves 20 ms a tick). Play -> 0");
    print("means the entry plays; a track's end is posted by the poll of the tick in which the");
    print("player's output played its last frame; the last track of a file ends with the file:");
    // main has already started playback to get the sheet expanded. Stopping comes before clearing,
    // so that neither that playback nor this stop shows up in the timeline.
    player.stop();
    player.clear_events();
    player.play(0);
    player.run_until([&] { return !player.playing(); }, 30000);

    // An end event is printed with the position of the last poll logged before it, so the events
    // must be walked in the order they were logged. It stays 0 until the first poll.
    int last_position = 0;
    for (const host::player_event& event : player.events()) {
        switch (event.kind) {
            case host::player_event::play:
                // Entries count from 0 in the events and from 1 in the printed text.
                print(text_of("  entry %lld: Play -> %lld, playing \"", event.index + 1,
                              event.value) + utf8(event.title) + "\"");
                break;
            case host::player_event::end_of_file:
                print(text_of("  entry %lld: end posted at track position %lld ms", event.index + 1,
                              last_position));
                break;
            case host::player_event::chained:
                print("           chained: the decoder runs on into it, not restarted");
                break;
            case host::player_event::stop:
                print(text_of("  entry %lld: Stop", event.index + 1));
                break;
            case host::player_event::poll:
                last_position = event.value;
                break;
        }
    }

    const std::vector<std::uint32_t> frames = host::frames_heard();
    print(text_of("  heard %lld frames, first %lld, last %lld", static_cast<long long>(frames.size()),
                  frames.empty() ? -1 : frames.front(), frames.empty() ? -1 : frames.back()));
    // The starts of tracks 2 and 3 in milliseconds, which here are frame numbers as well. A cue
    // sheet counts 75 frames to the second, so 00:13:37 is 13000 + 37 * 1000 / 75 = 13493, the
    // fraction dropped.
    for (std::uint32_t boundary : {7000u, 13493u}) {
        const auto at = std::find(frames.begin(), frames.end(), boundary);
        // A boundary frame that was never heard, or that was the very first one heard, has no
        // neighbour to show. This check also keeps at - 1 and *at inside the vector.
        if (at == frames.begin() || at == frames.end()) continue;
        print(text_of("  at the boundary %lld ms: frames %lld | %lld", boundary, *(at - 1), *at));
    }
    std::size_t gaps = 0;
    // Adds one for each place where a frame is not its predecessor plus one. 10, 11, 13 counts one
    // and so does 10, 10; a jump over 500 frames is still one. Starting at 1 leaves an empty or
    // single-frame list at zero.
    for (std::size_t i = 1; i < frames.size(); ++i) gaps += frames[i] != frames[i - 1] + 1;
    print(text_of("  frames missing or repeated: %lld", static_cast<long long>(gaps)));
}

// Track 2 starts at 00:02:37 and track 3 at 00:05:01 of a 44.1 kHz file: neither on a whole
// millisecond, both whole samples.
const char exact_sheet[] =
    "PERFORMER \"The Fixtures\"\r\n"
    "FILE \"Exact.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"First\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Second\"\r\n    INDEX 01 00:02:37\r\n"
    "  TRACK 03 AUDIO\r\n    TITLE \"Third\"\r\n    INDEX 01 00:05:01\r\n";
constexpr long long exact_rate = 44100;
// Indexed by track number: element 0 is unused, 1 to 3 are the track starts and 4 is the end of
// the 8 s file. One cue frame is 44100 / 75 = 588 samples, so track 2 starts at 187 * 588 = 109956
// and track 3 at 376 * 588 = 221088. Multiplying before dividing keeps the results exact.
constexpr long long exact_starts[] = {0, 0, (2 * 75 + 37) * exact_rate / 75, (5 * 75 + 1) * exact_rate / 75,
                                      8 * exact_rate};

// Prints the samples heard on both sides of the starts of tracks 2 and 3. A clean passage into
// track 2 reads 109955 | 109956. A start that was not heard, or was heard first of all, is left
// out without a message.
void print_boundaries(const std::vector<std::uint32_t>& frames) {
    for (int n = 2; n <= 3; ++n) {
        const auto at = std::find(frames.begin(), frames.end(), static_cast<std::uint32_t>(exact_starts[n]));
        if (at == frames.begin() || at == frames.end()) continue;
        print(text_of("    track %lld starts at sample %lld: ", n, exact_starts[n]) +
              text_of("frames heard %lld | %lld", *(at - 1), *at));
    }
}

// The plug-in with a decoder as imprecise as real ones: blocks of 576 frames, a clock 0.5%
// slow, seeks that land on a 10 ms grid below the time asked.
void play_exact() {
    // A folder of its own means a fresh copy of the plug-in, so neither the options nor the state
    // left by main's player carry over.
    host::player_folder folder;
    folder.add_plugin("fixture_imprecise_decoder.dll", "in_fixture.dll");
    folder.set_setting("quorvel", "ignore_errors", "true");
    const std::string sheet = folder.write_file("Music\\Exact.cue", exact_sheet);
    fixture::audio_format format;
    format.sample_rate = static_cast<std::uint32_t>(exact_rate);
    // 8 * 44100 = 352800 frames, the same end that exact_starts uses for track 3.
    format.frames = static_cast<std::uint32_t>(exact_starts[4]);
    folder.write_file("Music\\Exact.wav", fixture::audio_header(format));
    // Made after the settings, plug-ins and music are in place. Being declared after the folder,
    // it is also destroyed before the folder is removed.
    host::player player(folder);

    print("");
    print("With a decoder as imprecise as real ones (44.1 kHz, 576-frame blocks, a clock 0.5%");
    print("slow, seeks on a 10 ms grid below the time asked), Music\\Exact.cue:");
    print("  track 2 alone, the next entry elsewhere:");
    // The suffix ",2" picks the track. The second entry names a file that is never created here,
    // so track 3 does not follow and the end of track 2 can be seen by itself.
    player.playlist() = {sheet + ",2", folder.plugins() + "nothing.qfa"};
    player.play(0);
    player.run_until([&] { return !player.playing(); }, 30000);
    std::vector<std::uint32_t> frames = host::frames_heard();
    print(text_of("    heard samples %lld to %lld (%lld frames)", frames.empty() ? -1 : frames.front(),
                  frames.empty() ? -1 : frames.back(), static_cast<long long>(frames.size())) +
          text_of("; the track is samples %lld to %lld", exact_starts[2], exact_starts[3] - 1));
    for (const host::player_event& event : player.events()) {
        // Finds the first poll at which the whole track had been played: 221088 - 109956 = 111132
        // frames, which is 2520 ms at 44.1 kHz. Later polls meet the condition too, hence the
        // break.
        if (event.kind == host::player_event::poll && event.played_frames >= exact_starts[3] - exact_starts[2]) {
            print(text_of("    the tick that played its last frame showed %lld ms of %lld", event.value,
                          player.quorvel().GetLength()) + "; its poll posted the end");
            break;
        }
    }

    print("  tracks 1 to 3 in a row:");
    player.clear_events();
    player.playlist() = {sheet + ",1", sheet + ",2", sheet + ",3"};
    player.play(0);
    player.run_until([&] { return !player.playing(); }, 30000);
    frames = host::frames_heard();
    print_boundaries(frames);
    std::size_t gaps = 0;
    // Counted as in play_example, but a frame is now one sample, so even a single sample lost or
    // repeated at a track boundary shows.
    for (std::size_t i = 1; i < frames.size(); ++i) gaps += frames[i] != frames[i - 1] + 1;
    print(text_of("    heard %lld frames from %lld, missing or repeated: %lld",
                  static_cast<long long>(frames.size()), frames.empty() ? -1 : frames.front(),
                  static_cast<long long>(gaps)));
}

}  // namespace

// Returns 1 only when the plug-in did not load. What is heard afterwards is printed for a reader
// to judge and does not change the exit code.
int main() {
    host::player_folder folder;
    // A settings file as a user might leave it: FLAC sheets on, a title pattern of their own.
    folder.set_setting("quorvel", "unpack_flac_files", "true");
    // The settings are written before the player is made, so they are on disk when it loads the
    // plug-in.
    folder.set_setting("quorvel", "title_format", "%track%. %artist% - %title%");
    folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
    const std::string sheet = folder.write_file("Music\\Example.cue", example_sheet);
    folder.write_file("Music\\Example.wav", fixture::audio_file_of_ms(example_ms));

    host::player player(folder);
    const host::input_plugin* plugin = player.input("in_quorvel.dll");
    if (!plugin) {
        print("in_quorvel.dll did not load");
        return 1;
    }
    const In_Module& record = *plugin->record;

    print("Player folder: " + folder.root());
    print("Loaded Plugins\\in_quorvel.dll (code page " + std::to_string(GetACP()) + ")");
    print("  description:  " + std::string(record.description));
    print("  version:      0x" + [&] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(record.version));
        return std::string(hex);
    }());
    print("  seekable:     " + std::to_string(record.is_seekable) +
          ", uses the output plug-in: " + std::to_string(record.UsesOutputPlug));
    // The list is pairs of strings, extensions then label, each ended by a null, with an empty
    // string after the last pair. For "a;b", "Label" and the closing empty string, p moves 4 to
    // the label, then 6 to the closing null, where the loop ends.
    for (const char* p = record.FileExtensions; *p;) {
        const std::string extensions = p;
        p += extensions.size() + 1;
        const std::string label = p;
        // An empty label may be the end of the list itself, so p does not step over its null, and
        // the break below ends the walk before anything beyond is read.
        p += label.size() + (label.empty() ? 0 : 1);
        print("  file types:   " + extensions + "  \"" + utf8(label) + "\"");
        if (label.empty()) break;
    }

    print("  IsOurFile:");
    // The names vary one thing at a time: letter case, a missing, empty or doubled track number,
    // and the file type. The FLAC name is asked with unpack_flac_files turned on above.
    for (const char* name :
         {"C:\\Music\\Album.cue,3", "C:\\Music\\ALBUM.CUE,12", "C:\\Music\\Album.cue",
          "C:\\Music\\Album.cue,", "C:\\Music\\Album.flac,2", "C:\\Music\\Album.cue,1,2",
          "C:\\Music\\song.mp3"}) {
        char line[512];
        std::snprintf(line, sizeof line, "    %-26s %s", name, record.IsOurFile(name) ? "yes" : "no");
        print(line);
    }

    // The plug-in keeps its options to itself; read the same file with the same code.
    cue::settings_path = folder.settings_path();
    // Needs the path set just before, and has to run before the options are read below.
    cue::load_settings();
    const cue::options& loaded = cue::current_options();
    print("  settings file: " + cue::settings_path);
    print("  options:");
    // Only title_format and unpack_flac_files were written to the file above. The other lines show
    // what load_settings leaves for keys the file does not have.
    print("    title_format                    = " + loaded.title_format);
    print(std::string("    media_library                   = ") + on_off(loaded.media_library));
    print(std::string("    unpack_flac_files               = ") + on_off(loaded.unpack_flac_files));
    print(std::string("    resolve_dead_files              = ") + on_off(loaded.resolve_dead_files));
    print(std::string("    ignore_errors                   = ") + on_off(loaded.ignore_errors));
    print(std::string("    unpack_cues_in_media_library    = ") +
          on_off(loaded.unpack_cues_in_media_library));
    print(std::string("    remove_audio_from_media_library = ") +
          on_off(loaded.remove_audio_from_media_library));
    print(std::string("    play_list_features              = ") + on_off(loaded.play_list_features));

    player.add_file(sheet);
    player.play(0);
    // Waits for the sheet's single entry to become its three tracks, since play_example lists and
    // plays whatever the playlist holds. The result is not checked: if the wait runs out, the
    // listing shows the playlist as it is.
    player.run_until([&] { return player.playlist().size() == 3; }, 5000);
    play_example(player);
    play_exact();
    std::fflush(stdout);
    return 0;
}
