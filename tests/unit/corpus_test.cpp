// Every sheet of the shared corpus of real-world and broken sheets is read through the
// sheet cache without a crash, with a stand-in audio file created for each of its FILE
// lines. The corpus is read where it lies (test::corpus_folder) and each sheet copied into a
// folder of its own beside its stand-ins.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "core/cue_reader.h"
#include "core/cue_scanner.h"
#include "corpus_files.h"
#include "fixture_audio.h"
#include "player_folder.h"
#include "plugin/sheet_cache.h"
#include "registry_folder.h"

namespace {

std::vector<std::wstring> sheets_below(const std::wstring& folder) {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (auto& sheet : sheets_below(path)) found.push_back(sheet);
        } else if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".cue") == 0) {
            found.push_back(path);
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

// The audio files a sheet names, as the reader resolves them.
std::set<std::string> audio_files_of(const std::string& text, const std::string& sheet_path) {
    std::set<std::string> files;
    cue::cue_scanner scanner(text.data(), text.data() + text.size());
    for (;;) {
        scanner.skip_space();
        if (scanner.at_end()) break;
        std::string word(scanner.read_word());
        for (char& c : word) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        if (word == "FILE") {
            const cue::audio_location audio =
                cue::resolve_file_path(sheet_path, scanner.read_quoted_value());
            files.insert(audio.directory + audio.file_name);
        }
        scanner.discard_line();
    }
    return files;
}

void make_folders_for(const std::string& path) {
    for (std::size_t i = 3; i < path.size(); ++i) {
        if (path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    }
}

TEST(corpus, every_sheet_is_read_without_a_crash) {
    SKIP_WITHOUT_CORPUS();
    const std::vector<std::wstring> sheets = sheets_below(test::wide_of_utf8(test::corpus_folder()));
    ASSERT_GT(sheets.size(), 100u);

    const host::player_folder& folder =
        test::lay_out({{"fixture_any_decoder.dll", "in_fixture.dll"}});

    int tracks_found = 0;
    int sheets_with_tracks = 0;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string text = test::bytes_of_file(sheets[i]);
        const std::string sheet_path = folder.write_file(
            "corpus\\" + std::to_string(i) + "\\sheet.cue", text);
        const std::string here = sheet_path.substr(0, sheet_path.rfind('\\') + 1);
        for (const std::string& audio : audio_files_of(text, sheet_path)) {
            // Stand-ins only inside the sheet's own folder; absolute paths elsewhere stay
            // missing, as they would on another machine.
            if (audio.compare(0, here.size(), here) != 0 || audio.back() == '\\') continue;
            make_folders_for(audio);
            fixture::audio_format format;
            format.sample_rate = 10;
            format.frames = 36000;  // an hour
            std::ofstream(audio, std::ios::binary) << fixture::audio_file(format);
        }
        const std::vector<int> numbers = cue::list_sheet_tracks(sheet_path);
        bool any = false;
        for (int number : numbers) {
            const cue::held_track record = cue::find_track(sheet_path, number);
            if (!record) continue;
            any = true;
            ++tracks_found;
            EXPECT_EQ(record->number, number);
            EXPECT_GE(cue::start_ms(*record), 0);
            EXPECT_NE(GetFileAttributesA((record->directory + record->file_name).c_str()),
                      INVALID_FILE_ATTRIBUTES);
        }
        cue::sheet_tracks(sheet_path);
        sheets_with_tracks += any ? 1 : 0;
    }
    std::printf("%zu sheets read, %d with tracks, %d tracks found\n", sheets.size(),
                sheets_with_tracks, tracks_found);
    EXPECT_GT(sheets_with_tracks, 100);
}

}  // namespace
