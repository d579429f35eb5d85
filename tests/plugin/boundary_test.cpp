// The plug-in at its boundary with the player: an entry point whose work fails for real
// (here a sheet read while the process has no address space left for it) gives the
// player its harmless answer, says what failed on the debug output, and leaves the
// plug-in working. A file too large to be a sheet is no failure: it has no tracks.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debug_output.h"
#include "fixture_audio.h"
#include "message_boxes.h"
#include "player.h"
#include "player_folder.h"

namespace {

const char small_sheet[] =
    "PERFORMER \"The Band\"\r\n"
    "FILE \"a.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n";

// The sheet text, then zeros up to `size`: sparse on the Linux file system below Wine,
// so it costs no disk space.
std::string sized_sheet(const host::player_folder& folder, const std::string& name,
                        LONGLONG size) {
    const std::string path = folder.write_file("music\\" + name, small_sheet);
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = size;
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
    return path;
}

// A sheet within the size bound that no allocation of its size can hold while the
// process's free address space is taken.
std::string large_sheet(const host::player_folder& folder) {
    return sized_sheet(folder, "large.cue", 15000000);
}

// Reserves all the address space the system will still give while it lives: the heap
// keeps what it has, but nothing of a megabyte can be allocated any more.
class address_space_taken {
public:
    address_space_taken() {
        for (SIZE_T size = SIZE_T{1} << 28; size >= 0x10000; size /= 2) {
            while (void* range = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) {
                taken_.push_back(range);
            }
        }
    }
    ~address_space_taken() {
        for (void* range : taken_) VirtualFree(range, 0, MEM_RELEASE);
    }
    address_space_taken(const address_space_taken&) = delete;
    address_space_taken& operator=(const address_space_taken&) = delete;

    bool any() const { return !taken_.empty(); }

private:
    std::vector<void*> taken_;
};

bool traced(const host::debug_output& output, const std::string& what) {
    for (const std::string& line : output.lines()) {
        if (line.rfind("quorvel: ", 0) == 0 && line.find(what) != std::string::npos &&
            line.back() == '\n') {
            return true;
        }
    }
    return false;
}

std::string all_lines(const host::debug_output& output) {
    std::string text;
    for (const std::string& line : output.lines()) text += line;
    return text;
}

struct failing_call {
    const char* name;
    // Calls the entry point on the large sheet; true when its answer is the harmless one.
    std::function<bool(host::player&, const std::string& track)> harmless;
    const char* traced;  // what the trace line says
};

void PrintTo(const failing_call& call, std::ostream* out) { *out << call.name; }

class boundary : public ::testing::TestWithParam<failing_call> {};

TEST_P(boundary, a_failed_entry_point_answers_harmlessly_traces_and_the_plug_in_goes_on) {
    const failing_call& c = GetParam();
    host::player_folder folder;
    const std::string track = large_sheet(folder) + ",1";
    folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
    const std::string small = folder.write_file("music\\small.cue", small_sheet) + ",1";
    folder.write_file("music\\a.wav", fixture::audio_file_of_ms(3000));
    host::player player(folder);
    host::message_box_answerer answerer;
    host::debug_output output;

    {
        address_space_taken taken;
        ASSERT_TRUE(taken.any());
        EXPECT_TRUE(c.harmless(player, track));
    }
    EXPECT_TRUE(traced(output, c.traced)) << all_lines(output);
    EXPECT_TRUE(answerer.boxes().empty());

    // Nothing of the failed call is left held: the next sheet is read as ever.
    char title[GETFILEINFO_TITLE_LENGTH] = "";
    int length = 0;
    player.quorvel().GetFileInfo(small.c_str(), title, &length);
    EXPECT_STREQ(title, "The Band - One");
}

bool file_info_untouched(host::player& player, const std::string& track) {
    char title[GETFILEINFO_TITLE_LENGTH] = "untouched";
    int length = -12345;
    player.quorvel().GetFileInfo(track.c_str(), title, &length);
    return std::string(title) == "untouched" && length == -12345;
}

bool play_fails(host::player& player, const std::string& track) {
    return player.quorvel().Play(track.c_str()) == -1;
}

bool no_extended_value(host::player& player, const std::string& track) {
    const auto extended = reinterpret_cast<winampGetExtendedFileInfo_fn>(reinterpret_cast<void*>(
        GetProcAddress(player.input("in_quorvel.dll")->library, "winampGetExtendedFileInfo")));
    char value[32] = "untouched";
    return extended && extended(track.c_str(), "title", value, sizeof value) == 0 &&
           std::string(value) == "untouched";
}

INSTANTIATE_TEST_SUITE_P(
    entry_points, boundary,
    ::testing::Values(
        failing_call{"file_info_leaves_its_outputs", file_info_untouched,
                     "get_file_info failed: std::bad_alloc"},
        failing_call{"play_is_an_error", play_fails, "play failed: std::bad_alloc"},
        failing_call{"extended_info_has_no_value", no_extended_value,
                     "extended_file_info failed: std::bad_alloc"}),
    [](const ::testing::TestParamInfo<failing_call>& call) { return call.param.name; });

// The subclassed main window: a sheet it cannot expand goes on to the player's own
// procedure, which adds it as it stands.
TEST(boundary_window, a_failed_expansion_passes_the_message_on_to_the_player) {
    host::player_folder folder;
    folder.set_setting("quorvel", "play_list_features", "true");
    const std::string sheet = large_sheet(folder);
    LoadLibraryA("comdlg32.dll");  // the playlist features hook the open-file dialog
    host::player_options options;
    options.general_purpose_plugins = true;
    host::player player(folder, options);
    host::debug_output output;

    {
        address_space_taken taken;
        ASSERT_TRUE(taken.any());
        player.add_file(sheet);
    }
    ASSERT_EQ(player.playlist().size(), 1u);
    EXPECT_EQ(player.playlist()[0], sheet);
    EXPECT_TRUE(traced(output, "main_window_proc failed: std::bad_alloc")) << all_lines(output);
}

// A "sheet" of 1.5 GiB is no sheet: it has no tracks, at once, and nothing failed.
TEST(boundary_size, a_file_too_large_to_be_a_sheet_has_no_tracks_and_nothing_is_traced) {
    host::player_folder folder;
    const std::string track = sized_sheet(folder, "huge.cue", 0x60000000) + ",1";
    folder.add_plugin("fixture_decoder.dll", "in_fixture.dll");
    folder.write_file("music\\a.wav", fixture::audio_file_of_ms(3000));
    host::player player(folder);
    host::message_box_answerer answerer;
    host::debug_output output;

    for (int call = 0; call < 2; ++call) {
        EXPECT_TRUE(file_info_untouched(player, track)) << call;
        EXPECT_TRUE(no_extended_value(player, track)) << call;
    }
    EXPECT_TRUE(play_fails(player, track));
    EXPECT_FALSE(traced(output, "failed")) << all_lines(output);
}

}  // namespace
