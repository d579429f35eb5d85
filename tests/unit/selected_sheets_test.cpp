// Rewriting an open-file dialog's selection: sheets become their tracks, in both forms of
// the selection, within the buffer's size.
#include "core/selected_sheets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using cue::selection_rewrite;

// Sheets by path; any other path cannot be read.
std::vector<int> tracks_of(const std::string& path) {
    // The map compares paths byte by byte, so a.cue and A.CUE are two sheets here, with three
    // tracks and two. A rewrite that changed the case of a name, or joined directory and name
    // wrongly, would get other tracks or none.
    static const std::map<std::string, std::vector<int>> sheets = {
        {"C:\\m\\a.cue", {1, 2, 3}},
        {"C:\\m\\A.CUE", {1, 2}},
        {"C:\\m\\one.cue", {1}},
        {"C:\\m\\.cue", {4}},
        {"C:\\a.cue", {7, 9}},
    };
    const auto sheet = sheets.find(path);
    // An empty list stands for a sheet that cannot be read; its name then drops out of the
    // selection, as the gone.cue cases expect.
    return sheet == sheets.end() ? std::vector<int>{} : sheet->second;
}

// With kept, the bytes behind the written text are those the buffer held before the call; with
// nul, they are zero up to the buffer's size.
enum class rest { kept, nul };  // what follows the written selection in the buffer

struct selection_case {
    const char* what;
    std::string chosen;  // as the dialog wrote it
    // Offset of the first file name. It is 5 both in the full path C:\m\a.cue and in a list under
    // C:\m, since a backslash or a NUL takes one character either way.
    std::size_t first_name;
    std::size_t size;
    selection_rewrite result;
    std::string written;  // the buffer's start afterwards
    rest after;
};

// The s suffix keeps the embedded NULs, at the first of which a plain literal would end. The
// length is 30: 4 for the directory and 1 for its NUL, three names of 7 with a NUL each, and the
// NUL that ends the list. It is defined before the table, whose initialisers copy it and use its
// size.
const std::string list_a = "C:\\m\0a.cue,1\0a.cue,2\0a.cue,3\0\0"s;

// A result of one file is expected as a full path, any other as a directory and a list, even an
// empty one. The sizes sit on the limit: C:\m\one.cue,1 takes 14 characters and a NUL, so 15
// suffices, while 14 gives too_long and leaves the buffer as it was.
const selection_case selection_cases[] = {
    {"one sheet", "C:\\m\\a.cue\0"s, 5, 64, selection_rewrite::expanded, list_a, rest::kept},
    {"one sheet of one track", "C:\\m\\one.cue\0"s, 5, 64, selection_rewrite::expanded,
     "C:\\m\\one.cue,1", rest::nul},
    {"a sheet among other files", "C:\\m\0b.mp3\0a.cue\0c.ogg\0\0"s, 5, 64,
     selection_rewrite::expanded, "C:\\m\0b.mp3\0a.cue,1\0a.cue,2\0a.cue,3\0c.ogg\0\0"s,
     rest::kept},
    {"two sheets", "C:\\m\0a.cue\0A.CUE\0\0"s, 5, 64, selection_rewrite::expanded,
     "C:\\m\0a.cue,1\0a.cue,2\0a.cue,3\0A.CUE,1\0A.CUE,2\0\0"s, rest::kept},
    {"upper-case suffix", "C:\\m\\A.CUE\0"s, 5, 64, selection_rewrite::expanded,
     "C:\\m\0A.CUE,1\0A.CUE,2\0\0"s, rest::kept},
    {"a name of four characters", "C:\\m\\.cue\0"s, 5, 64, selection_rewrite::expanded,
     "C:\\m\\.cue,4", rest::nul},
    {"a name of three characters", "C:\\m\\cue\0"s, 5, 64, selection_rewrite::unchanged,
     "C:\\m\\cue\0"s, rest::kept},
    {"one other file", "C:\\m\\b.mp3\0"s, 5, 64, selection_rewrite::unchanged,
     "C:\\m\\b.mp3\0"s, rest::kept},
    {"other files only", "C:\\m\0b.mp3\0c.cue.mp3\0\0"s, 5, 64, selection_rewrite::unchanged,
     "C:\\m\0b.mp3\0c.cue.mp3\0\0"s, rest::kept},
    {"an unreadable sheet and one other file", "C:\\m\0gone.cue\0b.mp3\0\0"s, 5, 64,
     selection_rewrite::expanded, "C:\\m\\b.mp3", rest::nul},
    {"an unreadable sheet alone", "C:\\m\\gone.cue\0"s, 5, 64, selection_rewrite::expanded,
     "C:\\m\0\0"s, rest::kept},
    {"a sheet in a drive's root", "C:\\a.cue\0"s, 3, 64, selection_rewrite::expanded,
     "C:\0a.cue,7\0a.cue,9\0\0"s, rest::kept},
    {"list just fits", "C:\\m\\a.cue\0"s, 5, list_a.size(), selection_rewrite::expanded,
     list_a, rest::kept},
    {"list one too long", "C:\\m\\a.cue\0"s, 5, list_a.size() - 1, selection_rewrite::too_long,
     "C:\\m\\a.cue\0"s, rest::kept},
    {"path just fits", "C:\\m\\one.cue\0"s, 5, 15, selection_rewrite::expanded,
     "C:\\m\\one.cue,1\0"s, rest::nul},
    {"path one too long", "C:\\m\\one.cue\0"s, 5, 14, selection_rewrite::too_long,
     "C:\\m\\one.cue\0"s, rest::kept},
    {"no first name", "C:\\m\\a.cue\0"s, 0, 64, selection_rewrite::unchanged,
     "C:\\m\\a.cue\0"s, rest::kept},
    {"first name beyond the buffer", "C:\\m\\a.cue\0"s, 11, 11, selection_rewrite::unchanged,
     "C:\\m\\a.cue\0"s, rest::kept},
    {"list without its end", "C:\\m\0a.cue\0b.mp3"s, 5, 16, selection_rewrite::unchanged,
     "C:\\m\0a.cue\0b.mp3"s, rest::kept},
    {"name without its end", "C:\\m\\a.cue"s, 5, 10, selection_rewrite::unchanged,
     "C:\\m\\a.cue"s, rest::kept},
    {"a NUL within the full path's directory", "C:\0m\\a.cue\0"s, 5, 64,
     selection_rewrite::unchanged, "C:\0m\\a.cue\0"s, rest::kept},
    {"a list whose directory ends before the first name", "C:\0\0a.cue\0\0"s, 4, 64,
     selection_rewrite::unchanged, "C:\0\0a.cue\0\0"s, rest::kept},
};

void PrintTo(const selection_case& c, std::ostream* out) { *out << c.what; }

class selected_sheets : public ::testing::TestWithParam<selection_case> {};

TEST_P(selected_sheets, rewrite_the_selection) {
    const selection_case& c = GetParam();
    std::string buffer = c.chosen;
    // The filler stands for old bytes behind the selection, so a write into them shows up in the
    // comparison below.
    buffer.resize(c.size, '#');
    const selection_rewrite result =
        cue::expand_selected_sheets(buffer.data(), c.size, c.first_name, tracks_of);
    EXPECT_EQ(result, c.result);

    std::string expected = c.written;
    if (c.after == rest::nul) {
        expected.resize(c.size, '\0');
    } else {
        std::string before = c.chosen;
        before.resize(c.size, '#');
        // Taking the smaller size keeps substr from throwing when the expected text is longer than
        // the buffer; the comparison then fails instead.
        expected += before.substr(std::min(expected.size(), before.size()));
    }
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(buffer.size(), c.size) << "nothing written beyond the buffer";
}

INSTANTIATE_TEST_SUITE_P(table, selected_sheets, ::testing::ValuesIn(selection_cases),
                         [](const ::testing::TestParamInfo<selection_case>& param) {
                             std::string name = param.param.what;
                             for (char& ch : name) {
                                 // Test names may hold only letters, digits and underscores, and
                                 // must differ from each other even after this replacement. The
                                 // cast matters because isalnum is undefined for negative values.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
