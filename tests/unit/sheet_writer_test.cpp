// Writing a track's title and performer into a real sheet file, with the messages the
// user sees when that cannot be done: the sheet is replaced whole or not at all.
#include "plugin/sheet_writer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "message_boxes.h"
#include "player_folder.h"
#include "plugin/sheet_cache.h"

namespace {

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

// The edit the information dialog makes of track n, as the sheet cache gives the track.
cue::track_edit edit_of(const std::string& sheet, int n, const wchar_t* title,
                        const wchar_t* performer) {
    cue::track_edit edit;
    edit.number = n;
    const auto tracks = cue::sheet_tracks(sheet);
    if (tracks && tracks->count(n)) edit.sheet_offset = tracks->at(n).sheet_offset;
    if (title) edit.title = title;
    if (performer) edit.performer = performer;
    return edit;
}

const char lf_sheet[] =
    "PERFORMER \"Band\"\nFILE \"a.wav\" WAVE\n"
    "  track 01 audio\n    title \"One\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n";

class sheet_writer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 1251u) << "run with LC_ALL=ru_RU.UTF-8";
        folder.write_file("music\\a.wav", "audio");
        sheet = folder.write_file("music\\album.cue", lf_sheet);
    }
    std::string music() const { return folder.root() + "music\\"; }

    host::player_folder folder;
    std::string sheet;
};

TEST_F(sheet_writer, rewrites_the_track_in_the_sheets_line_ends_and_leaves_no_other_file) {
    host::message_box_answerer answerer;
    EXPECT_TRUE(cue::update_sheet_track(sheet, edit_of(sheet, 1, L"Uno", L"Solo")));
    EXPECT_EQ(bytes_of(sheet),
              "PERFORMER \"Band\"\nFILE \"a.wav\" WAVE\n"
              "  track 01 audio\n    TITLE \"Uno\"\n    PERFORMER \"Solo\"\n"
              "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n");
    EXPECT_EQ(files_in(music()), (std::set<std::string>{"a.wav", "album.cue"}));
    EXPECT_TRUE(answerer.boxes().empty());
}

TEST_F(sheet_writer, a_saved_sheet_is_read_anew_by_the_next_look_up) {
    const cue::held_track before = cue::find_track(sheet, 1);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->title, "One");
    ASSERT_TRUE(cue::update_sheet_track(sheet, edit_of(sheet, 1, L"Uno", L"Solo")));
    const cue::held_track after = cue::find_track(sheet, 1);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->title, "Uno");
    EXPECT_EQ(after->performer, "Solo");
    ASSERT_TRUE(cue::sheet_tracks(sheet));
    EXPECT_EQ(cue::sheet_tracks(sheet)->size(), 2u);
}

// Hidden and system stay; the archive mark is set, as on any file that changed since a
// backup cleared it.
TEST_F(sheet_writer, the_sheet_keeps_its_attributes) {
    const DWORD marks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(SetFileAttributesA(sheet.c_str(), marks));
    ASSERT_TRUE(cue::update_sheet_track(sheet, edit_of(sheet, 1, L"Uno", nullptr)));
    EXPECT_EQ(GetFileAttributesA(sheet.c_str()), marks | FILE_ATTRIBUTE_ARCHIVE);
    SetFileAttributesA(sheet.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_NE(bytes_of(sheet).find("    TITLE \"Uno\"\n"), std::string::npos);
}

struct refusal_case {
    const char* name;
    bool sheet_present;
    int track;
    const char* message;  // UTF-8; empty: "Failed to open '<sheet>'"
};

void PrintTo(const refusal_case& c, std::ostream* out) { *out << c.name; }

class sheet_writer_refusals : public sheet_writer,
                              public ::testing::WithParamInterface<refusal_case> {};

TEST_P(sheet_writer_refusals, say_why_and_touch_nothing) {
    const refusal_case& c = GetParam();
    if (!c.sheet_present) DeleteFileA(sheet.c_str());
    const std::set<std::string> files = files_in(music());
    host::message_box_answerer answerer;
    EXPECT_FALSE(cue::update_sheet_track(sheet, edit_of(sheet, c.track, L"Uno", L"Solo")));
    const auto boxes = answerer.wait_for(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Quorvel");
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].text, *c.message ? c.message : "Failed to open '" + sheet + "'");
    EXPECT_FALSE(boxes[0].has_cancel);
    EXPECT_EQ(files_in(music()), files);
    if (c.sheet_present) {
        EXPECT_EQ(bytes_of(sheet), lf_sheet);
    }
}

INSTANTIATE_TEST_SUITE_P(
    sheet_writer, sheet_writer_refusals,
    ::testing::Values(refusal_case{"a_missing_sheet", false, 1, ""},
                      refusal_case{"a_track_the_sheet_lacks", true, 3,
                                   "\xD0\xA2\xD1\x80\xD0\xB5\xD0\xBA \xD0\xBD\xD0\xB5 "
                                   "\xD0\xBD\xD0\xB0\xD0\xB9\xD0\xB4\xD0\xB5\xD0\xBD \xD0\xB2 "
                                   "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB\xD0\xB5"}),
    [](const ::testing::TestParamInfo<refusal_case>& row) { return row.param.name; });

// "Ошибка записи. Заполнен диск?"
const std::string write_failure =
    "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0 \xD0\xB7\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x81"
    "\xD0\xB8. \xD0\x97\xD0\xB0\xD0\xBF\xD0\xBE\xD0\xBB\xD0\xBD\xD0\xB5\xD0\xBD \xD0\xB4\xD0\xB8"
    "\xD1\x81\xD0\xBA?";

// Something keeps the sheet from being replaced while it lasts.
class obstacle {
public:
    virtual ~obstacle() = default;
    virtual void remove() = 0;
};

class read_only_sheet : public obstacle {
public:
    explicit read_only_sheet(std::string path) : path_(std::move(path)) {
        SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    ~read_only_sheet() override { remove(); }
    void remove() override { SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL); }

private:
    std::string path_;
};

// Another program reads the sheet and lets nobody write, rename or delete it.
class sheet_held_open : public obstacle {
public:
    explicit sheet_held_open(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr)) {}
    ~sheet_held_open() override { remove(); }
    void remove() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST_F(sheet_writer, a_read_only_sheet_is_retried_then_cancelled_and_stays_as_it_was) {
    const std::set<std::string> files = files_in(music());
    read_only_sheet obstacle(sheet);
    host::message_box_answerer answerer({IDRETRY, IDCANCEL});
    EXPECT_FALSE(cue::update_sheet_track(sheet, edit_of(sheet, 1, L"Uno", L"Solo")));
    const auto boxes = answerer.wait_for(2);
    ASSERT_EQ(boxes.size(), 2u) << "Retry tries the whole write again";
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, "Quorvel");
        EXPECT_EQ(box.text, write_failure);
        EXPECT_TRUE(box.has_retry);
        EXPECT_TRUE(box.has_cancel);
    }
    EXPECT_EQ(bytes_of(sheet), lf_sheet);
    EXPECT_EQ(files_in(music()), files) << "no temporary file is left";
}

TEST_F(sheet_writer, a_sheet_held_open_is_retried_then_cancelled_and_stays_as_it_was) {
    const std::set<std::string> files = files_in(music());
    sheet_held_open obstacle(sheet);
    ASSERT_TRUE(obstacle.held());
    host::message_box_answerer answerer({IDRETRY, IDCANCEL});
    EXPECT_FALSE(cue::update_sheet_track(sheet, edit_of(sheet, 1, L"Uno", L"Solo")));
    EXPECT_EQ(answerer.wait_for(2).size(), 2u);
    obstacle.remove();
    EXPECT_EQ(bytes_of(sheet), lf_sheet);
    EXPECT_EQ(files_in(music()), files) << "no temporary file is left";
}

struct removal {
    obstacle* what;
    host::message_box_answerer* answerer;
};

DWORD WINAPI remove_at_first_box(void* context) {
    auto* r = static_cast<removal*>(context);
    r->answerer->wait_for(1);
    r->what->remove();
    return 0;
}

TEST_F(sheet_writer, retry_succeeds_once_the_sheet_is_free) {
    sheet_held_open obstacle(sheet);
    host::message_box_answerer answerer({IDRETRY});
    // The other program lets go while the first message is shown.
    removal job{&obstacle, &answerer};
    HANDLE helper = CreateThread(nullptr, 0, remove_at_first_box, &job, 0, nullptr);
    EXPECT_TRUE(cue::update_sheet_track(sheet, edit_of(sheet, 2, L"Uno", L"Solo")));
    WaitForSingleObject(helper, INFINITE);
    CloseHandle(helper);
    EXPECT_GE(answerer.boxes().size(), 1u);
    EXPECT_NE(bytes_of(sheet).find("  TRACK 02 AUDIO\n    TITLE \"Uno\"\n    PERFORMER \"Solo\"\n"
                                   "    INDEX 01 00:10:00\n"),
              std::string::npos);
    EXPECT_EQ(files_in(music()), (std::set<std::string>{"a.wav", "album.cue"}));
}

// The other program wrote the sheet while it held it: Retry puts the edit into the sheet
// as it is then, instead of writing the bytes made before over that program's change.
class sheet_written_while_held : public obstacle {
public:
    explicit sheet_written_while_held(const std::string& path) : held_(path), path_(path) {}
    void remove() override {
        held_.remove();
        std::ofstream out(path_, std::ios::binary | std::ios::app);
        out << "REM COMMENT \"written meanwhile\"\n";
    }

private:
    sheet_held_open held_;
    std::string path_;
};

TEST_F(sheet_writer, retry_edits_the_sheet_as_it_is_then) {
    sheet_written_while_held obstacle(sheet);
    host::message_box_answerer answerer({IDRETRY});
    removal job{&obstacle, &answerer};
    HANDLE helper = CreateThread(nullptr, 0, remove_at_first_box, &job, 0, nullptr);
    EXPECT_TRUE(cue::update_sheet_track(sheet, edit_of(sheet, 2, L"Uno", nullptr)));
    WaitForSingleObject(helper, INFINITE);
    CloseHandle(helper);
    EXPECT_EQ(bytes_of(sheet),
              "PERFORMER \"Band\"\nFILE \"a.wav\" WAVE\n"
              "  track 01 audio\n    title \"One\"\n    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n    TITLE \"Uno\"\n    INDEX 01 00:10:00\n"
              "REM COMMENT \"written meanwhile\"\n");
}

}  // namespace
