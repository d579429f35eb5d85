// The delegate module registry over a real player folder: fixture plug-ins loaded with
// LoadLibrary, their extension lists read from their records, choices kept in the
// folder's settings file. Every test case builds the registry of its own process.
#include "platform/delegate_modules.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "fixture_audio.h"
#include "platform/text_conversion.h"
#include "registry_folder.h"

namespace {

using extensions = std::set<std::string>;

// Gathers into a set, so the order in which the registry reports extensions plays no part in a
// comparison. This may be the first use of the registry and then sets off the scan, so the folder
// must be laid out before the call.
extensions all_extensions() {
    extensions found;
    cue::modules::instance().list_extensions(found);
    return found;
}

// Turns the candidate pointers into file names, since the pointers differ from run to run and sort
// by address. Names compare as the registry holds them, in upper case.
std::set<std::string> candidate_names(const std::string& extension) {
    std::set<cue::module*> candidates;
    cue::modules::instance().list_candidates(extension, candidates);
    std::set<std::string> names;
    for (const cue::module* candidate : candidates) names.insert(candidate->file_name());
    return names;
}

// Searches the candidates of one extension only, by exact upper-case file name, and gives null
// when the name is not among them. The pointer belongs to the registry; the caller must not free
// it.
cue::module* candidate(const std::string& extension, const std::string& file_name) {
    std::set<cue::module*> candidates;
    cue::modules::instance().list_candidates(extension, candidates);
    for (cue::module* module : candidates) {
        if (module->file_name() == file_name) return module;
    }
    return nullptr;
}

// Null becomes the lower-case word "none", so expectations compare text and a failure prints a
// file name rather than an address. It is not the stored literal "None".
std::string name_of(const cue::module* module) { return module ? module->file_name() : "none"; }

// The plug-ins of a folder in the order the file system lists them, as the scan meets them.
std::vector<std::string> scan_order(const host::player_folder& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder.plugins() + "in_*.dll").c_str(), &entry);
    // FindFirstFile reports failure with INVALID_HANDLE_VALUE, not null, and such a handle must
    // not reach FindClose. A folder without a match gives an empty order.
    if (search == INVALID_HANDLE_VALUE) return names;
    // The body runs before the first FindNextFile because FindFirstFile has already filled the
    // entry with the first match.
    do {
        // Brought to upper case to compare equal with module::file_name, whatever case the file
        // has on disk: in_mp3_a.dll becomes IN_MP3_A.DLL.
        const std::string name = cue::upper_case(entry.cFileName);
        // This one plug-in is kept out of the order even if the folder holds it, so the sizes and
        // positions the tests rely on count only the other plug-ins.
        if (name != "IN_QUORVEL.DLL") names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

// Reads the settings file directly through the Windows profile call, not through the registry, to
// show what is really stored. The default "(absent)" tells a key that is not there from one with a
// value.
std::string stored_choice(const host::player_folder& folder, const std::string& extension) {
    char value[256] = {};
    GetPrivateProfileStringA("plugins", extension.c_str(), "(absent)", value, sizeof value,
                             folder.settings_path().c_str());
    return value;
}

// Each pair is the fixture's own name, then the name it gets in the plug-in folder. Both libraries
// declare MP2 and MP3, so which one is in use depends on the scan order or on a stored choice.
const std::vector<test::plugin_copy> two_mpeg_decoders = {
    {"fixture_mp3_a.dll", "in_mp3_a.dll"},
    {"fixture_mp3_b.dll", "in_mp3_b.dll"},
};

TEST(delegate_registry, modules_declaring_the_same_list_are_candidates_for_every_extension) {
    const auto& folder = test::lay_out(two_mpeg_decoders);
    const std::vector<std::string> order = scan_order(folder);
    // Must stop the test on failure, because order[0] is read below and would lie outside an empty
    // vector.
    ASSERT_EQ(order.size(), 2u);

    EXPECT_EQ(all_extensions(), (extensions{"MP2", "MP3"}));
    const std::set<std::string> both = {"IN_MP3_A.DLL", "IN_MP3_B.DLL"};
    EXPECT_EQ(candidate_names("MP3"), both);
    EXPECT_EQ(candidate_names("MP2"), both);
    // With nothing stored, the module met first in the scan is in use. The expectation comes from
    // scan_order and not from a fixed name, since the file system decides the order.
    EXPECT_EQ(name_of(cue::modules::instance().find("MP3")), order[0]);
    EXPECT_EQ(name_of(cue::modules::instance().find("MP2")), order[0]);
    EXPECT_EQ(cue::modules::instance().find("mp3"), nullptr) << "keys are upper case";

    const cue::module* a = candidate("MP3", "IN_MP3_A.DLL");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->path, folder.plugins() + "IN_MP3_A.DLL");
    EXPECT_EQ(a->description(), "Fixture MPEG decoder A");
    EXPECT_FALSE(a->is_unicode());
    // The lower-case path still finds the module because Windows compares module names without
    // regard to case. GetModuleHandle adds no reference, so nothing has to be released here.
    EXPECT_EQ(a->handle, GetModuleHandleA((folder.plugins() + "in_mp3_a.dll").c_str()));
}

// The stored value for MP3 in section "plugins"; MP2 has none and takes the default.
struct stored_choice_case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // "first" and "second": the module the scan meets first or second
    const char* stored;
    const char* expected;  // or "none"
};

// GoogleTest finds this by argument type; without it a failing parameter would be printed as the
// raw bytes of its pointers.
void PrintTo(const stored_choice_case& c, std::ostream* out) { *out << c.name; }

class stored_choices : public ::testing::TestWithParam<stored_choice_case> {};

TEST_P(stored_choices, decide_the_module_in_use) {
    const stored_choice_case& c = GetParam();
    const auto& folder = test::lay_out(two_mpeg_decoders);
    const std::vector<std::string> order = scan_order(folder);
    ASSERT_EQ(order.size(), 2u);
    // Translates the table's words into file names, because the scan order is known only at run
    // time. Other text passes through unchanged, so "None", "none" and "IN_GONE.DLL" are stored as
    // written.
    const auto resolve = [&order](const std::string& text) {
        return text == "first" ? order[0] : text == "second" ? order[1] : text;
    };
    // Stored before the first use of the registry, which reads it.
    const std::string stored = resolve(c.stored);
    folder.set_setting("plugins", "MP3", stored);

    EXPECT_EQ(name_of(cue::modules::instance().find("MP3")), resolve(c.expected))
        << "stored " << stored;
    // MP2 shares both modules with MP3 but has no stored value, so it shows that a choice works on
    // its own extension alone. With "None" stored for MP3, MP2 still resolves to order[0].
    EXPECT_EQ(name_of(cue::modules::instance().find("MP2")), order[0]);
    EXPECT_EQ(candidate_names("MP3").size(), 2u) << "a choice does not change the candidates";
}

// The row for an exact name stores the second module because the first would be in use without any
// choice and would prove nothing. Values that match neither the literal "None" nor a module's
// exact name fall back to the first module.
INSTANTIATE_TEST_SUITE_P(
    delegate_registry, stored_choices,
    ::testing::Values(
        stored_choice_case{"none_leaves_the_extension_without_module", "None", "none"},
        stored_choice_case{"lower_case_none_is_not_the_literal", "none", "first"},
        stored_choice_case{"a_stale_name_falls_back_to_the_first", "IN_GONE.DLL", "first"},
        stored_choice_case{"an_exact_name_picks_that_module", "second", "second"},
        stored_choice_case{"a_name_in_another_case_is_not_exact", "in_mp3_b.dll", "first"},
        stored_choice_case{"an_empty_value_is_the_default", "", "first"}),
    [](const ::testing::TestParamInfo<stored_choice_case>& row) { return row.param.name; });

TEST(delegate_registry, an_extension_list_yields_its_pieces_and_skips_descriptions_and_empty_ones) {
    test::lay_out({{"fixture_ogg.dll", "in_ogg.dll"}});
    EXPECT_EQ(all_extensions(), (extensions{"OGA", "OGG", "SPX"}));
    EXPECT_TRUE(candidate_names("").empty());
    EXPECT_EQ(cue::modules::instance().find(""), nullptr);
    for (const char* extension : {"OGG", "OGA", "SPX"}) {
        EXPECT_EQ(name_of(cue::modules::instance().find(extension)), "IN_OGG.DLL") << extension;
    }
}

TEST(delegate_registry, libraries_without_a_usable_record_are_dropped_and_released) {
    const auto& folder = test::lay_out({{"fixture_no_extensions.dll", "in_no_extensions.dll"},
                                        {"fixture_old_export.dll", "in_old_export.dll"},
                                        {"fixture_mp3_a.dll", "in_mp3.dll"}});
    // The name fits the in_*.dll pattern, so the scan meets the file, but LoadLibrary cannot load
    // it. The modules around it must still be registered.
    folder.write_file("Plugins\\in_text.dll", "This is a text file, not a library.\r\n");
    // The text file must be there before the scan: the registry is built by the first use.
    EXPECT_EQ(all_extensions(), (extensions{"MP2", "MP3"}));
    EXPECT_TRUE(candidate_names("OLD").empty());
    // A null handle shows that the library is no longer mapped into the process: the scan had to
    // load it to look at its record, then give back its reference.
    for (const char* name : {"in_no_extensions.dll", "in_old_export.dll"}) {
        EXPECT_EQ(GetModuleHandleA((folder.plugins() + name).c_str()), nullptr) << name;
    }
    // The counterpart to the loop above: the module that was kept is found through the same kind
    // of path, so the nulls are not due to a badly formed path.
    EXPECT_NE(GetModuleHandleA((folder.plugins() + "in_mp3.dll").c_str()), nullptr);
}

TEST(delegate_registry, a_folder_without_plug_ins_gives_an_empty_registry) {
    const auto& folder = test::lay_out({});
    EXPECT_TRUE(all_extensions().empty());
    EXPECT_EQ(cue::modules::instance().find("MP3"), nullptr);
    // The file holds proper fixture audio, so the -1 comes from the lack of a module and not from
    // the bytes.
    EXPECT_EQ(cue::audio_length(folder.write_file("Album.mp3", fixture::audio_file_of_ms(5))), -1);
}

TEST(delegate_registry, a_wide_module_is_given_wide_names) {
    const auto& folder = test::lay_out({{"fixture_wide.dll", "in_wide.dll"}});
    fixture::audio_format format;
    // 123456 frames at 44100 Hz last about 2799 ms, the length expected from the module and from
    // audio_length.
    format.sample_rate = 44100;
    format.frames = 123456;
    // A name outside ASCII: its narrow bytes would not open the file as a wide name.
    const std::string path = folder.write_file("Music\\Caf\xE9.wv", fixture::audio_file(format));

    const cue::module* wide = cue::modules::instance().find("WV");
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(wide->is_unicode());
    // The caller passes the same narrow path as for any module; the conversion to a wide name
    // happens behind file_length and play, chosen by is_unicode.
    EXPECT_EQ(wide->file_length(path), format.length_ms());
    EXPECT_EQ(cue::audio_length(path), format.length_ms());
    EXPECT_EQ(wide->play(path), 0);
    const std::string missing = folder.root() + "Music\\Gone.wv";
    // The missing file gives -1 from both calls, which shows that the successes above depend on
    // the file really being opened.
    EXPECT_EQ(wide->file_length(missing), -1);
    EXPECT_EQ(wide->play(missing), -1);
}

TEST(delegate_registry, audio_length_asks_the_module_in_use_and_its_extended_information) {
    const auto& folder = test::lay_out({{"fixture_mp3_a.dll", "in_mp3.dll"},
                                        {"fixture_extended_w.dll", "in_extended_w.dll"},
                                        {"fixture_extended_a.dll", "in_extended_a.dll"}});
    fixture::audio_format format;
    format.sample_rate = 48000;
    format.frames = 2000000;
    const std::string audio = fixture::audio_file(format);
    const int length = format.length_ms();
    // Set only after the known length and the first set of bytes have been taken from the same
    // format. Moved up, it would turn the "Album" files into files of unknown length as well.
    format.length_unknown = true;
    const std::string untold = fixture::audio_file(format);
    // A length that cannot be had is -1 whatever the cause: no module, no answer, or the module's
    // own -1000, which must not reach the caller.
    const struct {
        const char* file;
        std::string bytes;
        int expected;
    } cases[] = {
        {"Album.mp3", audio, length},    // GetFileInfo answers
        {"Album.Mp3", audio, length},    // the extension in any case
        {"Album.exw", audio, length},    // only winampGetExtendedFileInfoW answers
        {"Album.exa", audio, length},    // only winampGetExtendedFileInfo answers
        {"Notes.exw", "not audio", -1},  // nothing answers
        {"Untold.mp3", untold, -1},      // the module answers -1000
        {"Untold.exw", untold, -1},      // so does its extended information
        {"Album.flac", audio, -1},       // no module for the extension
        {"Album", audio, -1},            // no extension at all
        {"Dir.mp3\\Album", audio, -1},   // the dot belongs to a folder
    };
    for (const auto& c : cases) {
        const std::string path = folder.write_file(std::string("Music\\") + c.file, c.bytes);
        EXPECT_EQ(cue::audio_length(path), c.expected) << c.file;
    }
    // These calls use files the loop has written, so they must follow it. Handing Notes.exw to the
    // MP3 module directly bypasses the choice by extension; the module then answers 1 for foreign
    // bytes, as opposed to -1 for a file that is not there.
    const cue::module* narrow = cue::modules::instance().find("MP3");
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->play(folder.root() + "Music\\Album.mp3"), 0);
    EXPECT_EQ(narrow->play(folder.root() + "Music\\Gone.mp3"), -1);
    EXPECT_EQ(narrow->play(folder.root() + "Music\\Notes.exw"), 1) << "not a fixture file";
}

// Choices made in the preferences dialog for one extension, in order: a module by file
// name, or "" for the choice None.
struct choice_row {
    const char* extension;
    std::vector<std::string> choices;
    const char* chosen;   // chosen_module after the choices
    const char* written;  // the stored value after commit_choices; "untouched": not written
    const char* in_use;   // find after commit_choices
};

TEST(delegate_registry, choices_are_held_until_committed_and_only_changes_are_written) {
    const auto& folder = test::lay_out({{"fixture_mp3_a.dll", "in_mp3_a.dll"},
                                        {"fixture_mp3_b.dll", "in_mp3_b.dll"},
                                        {"fixture_ogg.dll", "in_ogg.dll"}},
                                       {{"plugins", "MP3", "IN_MP3_A.DLL"},
                                        {"plugins", "MP2", "IN_MP3_A.DLL"},
                                        {"plugins", "OGA", "None"}});
    // The settings stored by lay_out are already in place here: A is in use for MP3 and MP2,
    // nothing for OGA, and OGG has no key and so takes its only module by default.
    cue::modules& registry = cue::modules::instance();
    const choice_row rows[] = {
        // not in use, a module: held
        {"OGA", {"IN_OGG.DLL"}, "IN_OGG.DLL", "IN_OGG.DLL", "IN_OGG.DLL"},
        // not in use, none: an earlier choice is dropped
        {"XYZ", {"IN_OGG.DLL", ""}, "none", "untouched", "none"},
        // the module in use: an earlier choice is dropped, nothing is written
        {"MP3", {"IN_MP3_B.DLL", "IN_MP3_A.DLL"}, "IN_MP3_A.DLL", "untouched", "IN_MP3_A.DLL"},
        // another module: held
        {"MP2", {"IN_MP3_B.DLL"}, "IN_MP3_B.DLL", "IN_MP3_B.DLL", "IN_MP3_B.DLL"},
        // none instead of the module in use: held
        {"OGG", {""}, "none", "None", "none"},
    };
    for (const auto& row : rows) {
        // Taken before the choices, to show below that find goes on giving the same module while a
        // choice is only held. chosen_module shows the held choice meanwhile, as the dialog needs.
        const cue::module* before = registry.find(row.extension);
        for (const std::string& choice : row.choices) {
            // Null stands for the choice None. The choices of a row go in one after another, so
            // the last one counts: B then A for MP3 ends at the module already in use and leaves
            // nothing to write.
            registry.choose_module(row.extension,
                                   choice.empty() ? nullptr : candidate(row.extension, choice));
        }
        EXPECT_EQ(name_of(registry.chosen_module(row.extension)), row.chosen) << row.extension;
        EXPECT_EQ(registry.find(row.extension), before) << row.extension << " before commit";
    }
    // Behind the registry's back, so that a key that is written shows.
    for (const auto& row : rows) folder.set_setting("plugins", row.extension, "untouched");
    registry.commit_choices();
    // MP3 reads "untouched" from the file yet IN_MP3_A.DLL from find, so the registry works from
    // what it holds in memory and does not read the file again on commit.
    for (const auto& row : rows) {
        EXPECT_EQ(stored_choice(folder, row.extension), row.written) << row.extension;
        EXPECT_EQ(name_of(registry.find(row.extension)), row.in_use) << row.extension;
        EXPECT_EQ(name_of(registry.chosen_module(row.extension)), row.in_use) << row.extension;
    }
}

TEST(delegate_registry, discarded_choices_change_nothing) {
    const auto& folder = test::lay_out(two_mpeg_decoders, {{"plugins", "MP3", "IN_MP3_A.DLL"}});
    cue::modules& registry = cue::modules::instance();
    registry.choose_module("MP3", candidate("MP3", "IN_MP3_B.DLL"));
    registry.choose_module("MP2", nullptr);
    // Makes sure that a choice was really held; otherwise the checks after discard_choices would
    // pass without testing anything.
    ASSERT_EQ(name_of(registry.chosen_module("MP3")), "IN_MP3_B.DLL");
    registry.discard_choices();
    EXPECT_EQ(name_of(registry.chosen_module("MP3")), "IN_MP3_A.DLL");
    EXPECT_NE(registry.chosen_module("MP2"), nullptr);
    // A commit after a discard has nothing left to write. MP2 never had a key, so "(absent)" would
    // show even a write of the module already in use.
    registry.commit_choices();
    EXPECT_EQ(stored_choice(folder, "MP3"), "IN_MP3_A.DLL");
    EXPECT_EQ(stored_choice(folder, "MP2"), "(absent)");
}

// An extension list that ends where readable memory ends, without its closing texts.
struct page_end_case {
    const char* name;
    // May hold zero bytes in the middle, which is why it is a std::string with an explicit length
    // and not a C string.
    std::string bytes;
    extensions expected;
};

void PrintTo(const page_end_case& c, std::ostream* out) { *out << c.name; }

class extension_list_at_the_end_of_memory : public ::testing::TestWithParam<page_end_case> {};

TEST_P(extension_list_at_the_end_of_memory, is_read_up_to_the_end_and_no_further) {
    const page_end_case& c = GetParam();
    const host::player_folder& folder = test::lay_out({{"fixture_page_end.dll", "in_page.dll"}});
    const std::string path = folder.plugins() + "in_page.dll";
    // The test loads the library ahead of the registry so that the fixture's list can be replaced
    // before the scan. The scan's own load of the same path gives the same module in memory, with
    // the placed list.
    HMODULE library = LoadLibraryA(path.c_str());
    ASSERT_NE(library, nullptr);
    using place_fn = bool (*)(const char*, std::size_t);
    // The cast goes through void* because a direct cast between unrelated function types draws a
    // warning from some compilers.
    auto place = reinterpret_cast<place_fn>(
        reinterpret_cast<void*>(GetProcAddress(library, "fixture_place_extensions")));
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(place(c.bytes.data(), c.bytes.size()));

    // First use of the registry, so it must come after place. A read beyond the given bytes would
    // touch unreadable memory and end the process instead of failing an expectation.
    EXPECT_EQ(all_extensions(), c.expected);
    // Gives back only the test's own reference. The module is still found afterwards because the
    // registry holds one too, and this is expected even for the row that yields no extension.
    FreeLibrary(library);
    EXPECT_NE(GetModuleHandleA(path.c_str()), nullptr) << "the registry keeps the module";
}

// The lengths are spelled out because std::string would stop at the first zero: "pga\0Page
// audio\0" has 15 bytes, of which only 3 would remain. A list that has its ending zero counts even
// when its description is cut off; "pgc" has no ending zero and is dropped.
INSTANTIATE_TEST_SUITE_P(
    delegate_registry, extension_list_at_the_end_of_memory,
    ::testing::Values(
        page_end_case{"without_its_description", std::string("pga;pgb\0", 8), {"PGA", "PGB"}},
        page_end_case{
            "without_its_closing_empty_text", std::string("pga\0Page audio\0", 15), {"PGA"}},
        page_end_case{"with_an_unended_list", std::string("pga\0Page audio\0pgc", 18), {"PGA"}},
        page_end_case{"starting_at_the_end", std::string(), {}}),
    [](const ::testing::TestParamInfo<page_end_case>& row) { return row.param.name; });

}  // namespace
