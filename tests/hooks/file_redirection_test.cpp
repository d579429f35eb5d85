// The four file-function hooks on the real kernel32 of a Wine process: track addresses
// reach the sheet file, other names the real function unchanged, with the real results
// and last-error values, for every caller in the process.
#include "plugin/file_redirection.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/trampoline_code.h"
#include "message_boxes.h"
#include "player_folder.h"
#include "plugin/hook_installers.h"
#include "plugin/current_options.h"

namespace {

using bytes = std::vector<unsigned char>;

// The order matters: the patch test walks this list by index beside its own lists of replacements
// and trampolines and the saved prologues, so a name added or moved here must be added or moved
// there too.
const char* const hooked_names[] = {"CreateFileA", "CreateFileW", "GetFileAttributesA",
                                    "GetFileAttributesW"};

// The address comes from the module's export table, so it is the entry in kernel32 that other
// modules call too, not an import stub of this program. The step through void* keeps compilers
// from warning about a cast between unlike function types.
unsigned char* kernel32_function(const char* name) {
    return reinterpret_cast<unsigned char*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

// Widens char by char without a code page, which is right for ASCII text alone; the folder's path
// has to be ASCII as well for the wide name to mean the same file.
std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Files under music\: sheets, audio, directories whose names hold a comma, which a
// wrongly cut or wrongly kept name would reach instead, and files whose own names look
// like track addresses (both.cue,2 beside both.cue; the others alone).
class file_hooks : public ::testing::Test {
protected:
    // The order counts: files and directories first, then the prologues, then the hooks.
    void SetUp() override {
        for (const char* file : {"a.cue", "m,x\\a.CUE", "b.flac", "a.mp3", "notes.cue,1",
                                 "song.flac,2", "both.cue", "both.cue,2"}) {
            folder_.write_file(std::string("music\\") + file, file);
        }
        // These directories carry names that would be track addresses if .flac or .mp3 counted as
        // a sheet. With them in place a name passed on unchanged opens something, so a wrong cut
        // shows as a different file rather than as two like failures.
        for (const char* directory : {"b.flac,2", "a.mp3,3"}) {
            ASSERT_TRUE(CreateDirectoryA(path(directory).c_str(), nullptr));
        }
        // Has to run before the hooks are installed: afterwards these five bytes hold the jump,
        // and the prologue could no longer be compared with what the trampoline received.
        for (const char* name : hooked_names) {
            const unsigned char* function = kernel32_function(name);
            originals_.emplace_back(function, function + 5);
        }
        // Must be alive while the hooks are installed, so that a message box raised by a failed
        // installation lands in boxes(). The text streamed below is evaluated only when the
        // expectation fails, so front() is not called on an empty list.
        host::message_box_answerer answerer;
        cue::install_file_hooks();
        EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes().front().text;
    }
    // Published options outlive the fixture, so the switch goes back to off; otherwise a following
    // test would start with FLAC names treated as sheets.
    void TearDown() override { set_flac_sheets(false); }

    // Changes a copy of the current options and publishes it whole, which leaves the other options
    // as they were.
    static void set_flac_sheets(bool on) {
        cue::options changed = cue::current_options();
        changed.unpack_flac_files = on;
        cue::publish_options(changed);
    }

    // The root is joined without a separator, so it has to end in one. Backslashes inside the name
    // lead into subfolders, as in m,x\a.CUE.
    std::string path(const std::string& name) const { return folder_.root() + "music\\" + name; }

    host::player_folder folder_;
    // Five bytes for each hooked function, in the order of hooked_names.
    std::vector<bytes> originals_;
};

// Jump displacements are computed on 32-bit addresses; the narrowing loses nothing in a 32-bit
// process, the only kind these tests suit.
std::uint32_t address_of(const void* at) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(at));
}

// Checks both ends of each hook: the function starts with a jump to its replacement, and the
// trampoline holds the five displaced bytes followed by a jump to the sixth byte of the function.
// Expecting the bytes unchanged presumes a prologue whose instructions end exactly at byte five
// and hold no relative branch.
TEST_F(file_hooks, patch_the_four_functions_and_move_their_prologues) {
    const void* replacements[] = {reinterpret_cast<void*>(&cue::hooked_CreateFileA),
                                  reinterpret_cast<void*>(&cue::hooked_CreateFileW),
                                  reinterpret_cast<void*>(&cue::hooked_GetFileAttributesA),
                                  reinterpret_cast<void*>(&cue::hooked_GetFileAttributesW)};
    const unsigned char* trampolines[] = {
        reinterpret_cast<const unsigned char*>(cue::trampoline_CreateFileA),
        reinterpret_cast<const unsigned char*>(cue::trampoline_CreateFileW),
        reinterpret_cast<const unsigned char*>(cue::trampoline_GetFileAttributesA),
        reinterpret_cast<const unsigned char*>(cue::trampoline_GetFileAttributesW)};
    for (std::size_t i = 0; i < 4; ++i) {
        const unsigned char* function = kernel32_function(hooked_names[i]);
        const auto jump = cue::relative_jump(address_of(function), address_of(replacements[i]));
        EXPECT_EQ(bytes(function, function + 5), bytes(jump.begin(), jump.end()))
            << hooked_names[i];
        // The return jump sits at trampoline + 5 and is five bytes long, so its displacement is
        // (function + 5) - (trampoline + 10). Returning to the function's start instead would run
        // into the hook again and loop.
        const auto back = cue::relative_jump(address_of(trampolines[i] + 5),
                                             address_of(function + 5));
        bytes expected = originals_[i];
        expected.insert(expected.end(), back.begin(), back.end());
        EXPECT_EQ(bytes(trampolines[i], trampolines[i] + 10), expected) << hooked_names[i];
    }
}

// Compares the files behind two handles, since handle values differ even for one file: volume
// serial number and file index together identify it. Both handles must still be open, and a failed
// query counts as not the same.
bool same_file(HANDLE one, HANDLE other) {
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return GetFileInformationByHandle(one, &a) && GetFileInformationByHandle(other, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

struct outcome {
    HANDLE handle;
    DWORD error;
};

// The last error is set to a value no call here is expected to give, so a call that leaves it
// alone can be told from one that sets it to 0. Nothing may come between the call and
// GetLastError, or the value could be overwritten.
template <class Open>
outcome open_with(Open open) {
    SetLastError(0xDEAD);
    const HANDLE handle = open();
    return {handle, GetLastError()};
}

// Takes over both handles and closes them. Success, last error and, when both opened, the file
// itself must agree. The two handles are open at the same time, so the caller's share modes have
// to allow that.
void expect_same_opening(const outcome& hooked, const outcome& real, const std::string& what) {
    EXPECT_EQ(hooked.handle != INVALID_HANDLE_VALUE, real.handle != INVALID_HANDLE_VALUE) << what;
    EXPECT_EQ(hooked.error, real.error) << what;
    if (hooked.handle != INVALID_HANDLE_VALUE && real.handle != INVALID_HANDLE_VALUE) {
        EXPECT_TRUE(same_file(hooked.handle, real.handle)) << what;
    }
    for (HANDLE handle : {hooked.handle, real.handle}) {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
}

// Does for attribute queries what open_with does for openings; a pair lets one EXPECT_EQ compare
// result and last error together.
template <class Query>
std::pair<DWORD, DWORD> attributes_with(Query query) {
    SetLastError(0xDEAD);
    const DWORD attributes = query();
    return {attributes, GetLastError()};
}

struct name_case {
    const char* name;  // under music\ (the test's folder)
    bool flac;         // unpack_flac_files
    const char* seen;  // what the real function must be given
};

// In a.cue,3 the comma and number go; a.cue, shows that an empty number is cut as well, while 3x
// is no number. In m,x\a.CUE,12 the folder's comma stays and the extension counts in capitals. A
// file that bears the full name wins, as both.cue,2 does, but a directory does not: with FLAC
// sheets on, b.flac,2 reaches b.flac although a directory of that name exists. For gone.cue,1 both
// sides fail, and the error must be the one for gone.cue.
const name_case name_cases[] = {
    {"a.cue,3", false, "a.cue"},
    {"a.cue", false, "a.cue"},
    {"a.mp3", false, "a.mp3"},
    {"a.mp3,3", false, "a.mp3,3"},
    {"m,x\\a.CUE,12", false, "m,x\\a.CUE"},
    {"a.cue,", false, "a.cue"},
    {"b.flac,2", false, "b.flac,2"},
    {"b.flac,2", true, "b.flac"},
    {"gone.cue,1", false, "gone.cue"},
    {"a.cue,3x", false, "a.cue,3x"},
    {"a.cue,1,2", false, "a.cue,1,2"},
    {"notes.cue,1", false, "notes.cue,1"},
    {"song.flac,2", true, "song.flac,2"},
    {"both.cue,2", false, "both.cue,2"},
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside name_case;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const name_case& c, std::ostream* out) {
    *out << c.name << (c.flac ? " with FLAC sheets" : "");
}

class file_names : public file_hooks, public ::testing::WithParamInterface<name_case> {};

// Calls the patched function with the name as typed and the trampoline with the name the real
// function should be given. The trampoline bypasses the hook, so equal results mean that the hook
// passed on exactly that name.
TEST_P(file_names, reach_the_real_function_as_their_sheet_or_unchanged) {
    const name_case& c = GetParam();
    set_flac_sheets(c.flac);
    const std::string name = path(c.name);
    const std::string seen = path(c.seen);
    const std::wstring wide_name = widen(name);
    const std::wstring wide_seen = widen(seen);
    // Both handles of a comparison are open together, hence the sharing; some names lead to
    // directories, which CreateFile opens only with FILE_FLAG_BACKUP_SEMANTICS.
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    constexpr DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;

    expect_same_opening(open_with([&] {
                            return CreateFileA(name.c_str(), GENERIC_READ, share, nullptr,
                                               OPEN_EXISTING, flags, nullptr);
                        }),
                        open_with([&] {
                            return cue::trampoline_CreateFileA(seen.c_str(), GENERIC_READ, share,
                                                               nullptr, OPEN_EXISTING, flags,
                                                               nullptr);
                        }),
                        "CreateFileA");
    expect_same_opening(open_with([&] {
                            return CreateFileW(wide_name.c_str(), GENERIC_READ, share, nullptr,
                                               OPEN_EXISTING, flags, nullptr);
                        }),
                        open_with([&] {
                            return cue::trampoline_CreateFileW(wide_seen.c_str(), GENERIC_READ,
                                                               share, nullptr, OPEN_EXISTING,
                                                               flags, nullptr);
                        }),
                        "CreateFileW");
    EXPECT_EQ(attributes_with([&] { return GetFileAttributesA(name.c_str()); }),
              attributes_with([&] { return cue::trampoline_GetFileAttributesA(seen.c_str()); }))
        << "GetFileAttributesA";
    EXPECT_EQ(attributes_with([&] { return GetFileAttributesW(wide_name.c_str()); }),
              attributes_with(
                  [&] { return cue::trampoline_GetFileAttributesW(wide_seen.c_str()); }))
        << "GetFileAttributesW";
}

INSTANTIATE_TEST_SUITE_P(table, file_names, ::testing::ValuesIn(name_cases),
                         [](const ::testing::TestParamInfo<name_case>& param) {
                             // Test names must be unique and made of letters, digits and
                             // underscores. The suffix keeps the two b.flac,2 rows apart, which
                             // would otherwise both become b_flac_2.
                             std::string name = param.param.name;
                             if (param.param.flac) name += " with FLAC sheets";
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// Reaches the functions through GetProcAddress and through another DLL's own calls. Since the
// patch is in the function's code, neither way gets past it; a change to this program's import
// table would miss both.
TEST_F(file_hooks, every_caller_in_the_process_reaches_the_replacement) {
    const std::string address = path("a.cue,3");
    const std::wstring wide_address = widen(address);
    // The reference value comes through the trampoline with the plain sheet name. It has to be a
    // success, or the comparisons below would also hold if every call failed.
    const DWORD sheet_attributes = cue::trampoline_GetFileAttributesA(path("a.cue").c_str());
    ASSERT_NE(sheet_attributes, INVALID_FILE_ATTRIBUTES);

    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    const auto looked_up_a = reinterpret_cast<decltype(&::GetFileAttributesA)>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "GetFileAttributesA")));
    const auto looked_up_w = reinterpret_cast<decltype(&::GetFileAttributesW)>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "GetFileAttributesW")));
    EXPECT_EQ(looked_up_a(address.c_str()), sheet_attributes);
    EXPECT_EQ(looked_up_w(wide_address.c_str()), sheet_attributes);

    HMODULE caller = LoadLibraryA((host::build_folder() + "fixture_file_caller.dll").c_str());
    ASSERT_NE(caller, nullptr);
    const auto attributes_a = reinterpret_cast<DWORD (*)(const char*)>(
        reinterpret_cast<void*>(GetProcAddress(caller, "caller_GetFileAttributesA")));
    const auto attributes_w = reinterpret_cast<DWORD (*)(const wchar_t*)>(
        reinterpret_cast<void*>(GetProcAddress(caller, "caller_GetFileAttributesW")));
    const auto create_a = reinterpret_cast<HANDLE (*)(const char*)>(
        reinterpret_cast<void*>(GetProcAddress(caller, "caller_CreateFileA")));
    const auto create_w = reinterpret_cast<HANDLE (*)(const wchar_t*)>(
        reinterpret_cast<void*>(GetProcAddress(caller, "caller_CreateFileW")));
    EXPECT_EQ(attributes_a(address.c_str()), sheet_attributes);
    EXPECT_EQ(attributes_w(wide_address.c_str()), sheet_attributes);

    // Stays open during the loop because file identity is compared between open handles; it shares
    // reading so that it does not itself bar other readers.
    const HANDLE sheet = cue::trampoline_CreateFileA(path("a.cue").c_str(), GENERIC_READ,
                                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                                     nullptr);
    for (HANDLE opened : {create_a(address.c_str()), create_w(wide_address.c_str())}) {
        ASSERT_NE(opened, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(same_file(opened, sheet));
        CloseHandle(opened);
    }
    CloseHandle(sheet);
}

// Reads through a track address with no sharing, then tries the plain sheet name. OPEN_ALWAYS
// succeeds with ERROR_ALREADY_EXISTS on an existing file, so that error shows that the existing
// sheet was reached and no file named a.cue,2 was created, and that the hook kept the last error.
TEST_F(file_hooks, arguments_results_and_errors_are_the_real_functions) {
    const std::string address = path("a.cue,2");
    SetLastError(0xDEAD);
    const HANDLE exclusive = CreateFileA(address.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "OPEN_ALWAYS";

    SetLastError(0xDEAD);
    // The refusal proves two things at once: the first handle really is on a.cue, and its share
    // mode of 0 got through unchanged.
    EXPECT_EQ(CreateFileW(widen(path("a.cue")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE)
        << "the sheet was opened without sharing";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(exclusive);
}

// A file that cannot be opened gives a marker rather than an empty string, so a truncated sheet is
// told from a missing one.
std::string contents_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "(missing)";
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Opens that could write, truncate, delete or create are the caller's own: they reach the
// real function with the name unchanged and never touch the sheet, nor create it.
TEST_F(file_hooks, opens_that_could_change_a_file_keep_the_name) {
    folder_.write_file("music\\victim.cue", "victim");
    constexpr DWORD any_sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Each row has something that could change a file: the access, the disposition or the flag.
    // GENERIC_READ is no excuse, since CREATE_ALWAYS empties an existing file whatever access is
    // asked for. The new.cue rows start without a sheet, so a cut name would create new.cue.
    // OPEN_ALWAYS for reading keeps its name here, yet reaches the sheet in the test above, where
    // the sheet exists.
    const struct {
        const char* name;
        DWORD access;
        DWORD disposition;
        DWORD flags;
    } cases[] = {
        {"victim.cue,5", GENERIC_WRITE, CREATE_ALWAYS, 0},
        {"victim.cue,5", GENERIC_READ, CREATE_ALWAYS, 0},
        {"victim.cue,5", GENERIC_READ, CREATE_NEW, 0},
        {"victim.cue,5", GENERIC_WRITE, OPEN_EXISTING, 0},
        {"victim.cue,5", FILE_APPEND_DATA, OPEN_ALWAYS, 0},
        {"victim.cue,5", GENERIC_READ, TRUNCATE_EXISTING, 0},
        {"victim.cue,5", GENERIC_ALL, OPEN_EXISTING, 0},
        {"victim.cue,5", MAXIMUM_ALLOWED, OPEN_EXISTING, 0},
        {"victim.cue,5", DELETE, OPEN_EXISTING, 0},
        {"victim.cue,5", GENERIC_READ, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE},
        {"new.cue,1", GENERIC_WRITE, CREATE_NEW, 0},
        {"new.cue,1", GENERIC_READ, OPEN_ALWAYS, 0},
    };
    for (const bool wide : {false, true}) {
        for (const auto& c : cases) {
            const std::string name = path(c.name);
            const std::string what = std::string(wide ? "W " : "A ") + c.name + " access " +
                                     std::to_string(c.access) + " disposition " +
                                     std::to_string(c.disposition);
            const outcome hooked = open_with([&] {
                return wide ? CreateFileW(widen(name).c_str(), c.access, any_sharing, nullptr,
                                          c.disposition, c.flags, nullptr)
                            : CreateFileA(name.c_str(), c.access, any_sharing, nullptr,
                                          c.disposition, c.flags, nullptr);
            });
            // Looks up the unchanged name after the hooked call, through the trampoline and with
            // OPEN_EXISTING, so the lookup creates nothing. Access 0 asks for no data, and the
            // hooked handle is still open for the comparison.
            const outcome real = open_with([&] {
                return cue::trampoline_CreateFileA(name.c_str(), 0, any_sharing, nullptr,
                                                   OPEN_EXISTING, 0, nullptr);
            });
            if (hooked.handle != INVALID_HANDLE_VALUE) {
                EXPECT_TRUE(same_file(hooked.handle, real.handle)) << what;
                CloseHandle(hooked.handle);
            } else {
                // A refused open must have failed because the comma name does not exist. Had the
                // name been cut, an OPEN_EXISTING row would have found victim.cue and succeeded.
                EXPECT_EQ(hooked.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << what;
            }
            // Removes what the row created, once both handles are closed. A leftover victim.cue,5
            // would make the CREATE_NEW row fail and the OPEN_EXISTING rows succeed.
            if (real.handle != INVALID_HANDLE_VALUE) {
                CloseHandle(real.handle);
                DeleteFileA(name.c_str());
            }
            EXPECT_EQ(contents_of(path("victim.cue")), "victim") << what;
            EXPECT_EQ(contents_of(path("new.cue")), "(missing)") << what;
        }
    }
}

// A fullwidth one, an Arabic-Indic three and a superscript two: characters that a Unicode-aware
// digit test may accept. The names belong to no file, so both sides must fail alike; cutting at
// the comma would find a.cue and show as a difference.
TEST_F(file_hooks, a_number_of_other_digits_is_no_track_number) {
    for (const wchar_t* digit : {L"\uFF11", L"\u0663", L"\u00B2"}) {
        const std::wstring name = widen(path("a.cue,")) + digit;
        EXPECT_EQ(attributes_with([&] { return GetFileAttributesW(name.c_str()); }),
                  attributes_with(
                      [&] { return cue::trampoline_GetFileAttributesW(name.c_str()); }));
        expect_same_opening(open_with([&] {
                                return CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                   nullptr, OPEN_EXISTING, 0, nullptr);
                            }),
                            open_with([&] {
                                return cue::trampoline_CreateFileW(name.c_str(), GENERIC_READ,
                                                                   FILE_SHARE_READ, nullptr,
                                                                   OPEN_EXISTING, 0, nullptr);
                            }),
                            "CreateFileW");
    }
}

// The expected results are taken from the real functions rather than written down. A hook that
// read the name before testing it for null would crash here.
TEST_F(file_hooks, null_names_reach_the_real_functions) {
    const auto real_a = attributes_with([] { return cue::trampoline_GetFileAttributesA(nullptr); });
    EXPECT_EQ(attributes_with([] { return GetFileAttributesA(nullptr); }), real_a);
    const auto real_w = attributes_with([] { return cue::trampoline_GetFileAttributesW(nullptr); });
    EXPECT_EQ(attributes_with([] { return GetFileAttributesW(nullptr); }), real_w);
    expect_same_opening(open_with([] {
                            return CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                               0, nullptr);
                        }),
                        open_with([] {
                            return cue::trampoline_CreateFileA(nullptr, GENERIC_READ, 0, nullptr,
                                                               OPEN_EXISTING, 0, nullptr);
                        }),
                        "CreateFileA");
    expect_same_opening(open_with([] {
                            return CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                               0, nullptr);
                        }),
                        open_with([] {
                            return cue::trampoline_CreateFileW(nullptr, GENERIC_READ, 0, nullptr,
                                                               OPEN_EXISTING, 0, nullptr);
                        }),
                        "CreateFileW");
}

}  // namespace
