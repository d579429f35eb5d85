// The installer as built, run silently as a user's deployment tool runs it: into player
// folders on disk, over an earlier install, and out again with the uninstaller it leaves.
// Every case runs the real installer and uninstaller under Wine; the registry entries of
// the player and of the installer are cleared before and after each case.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "player_folder.h"
#include "version_info.h"

namespace {

namespace fs = std::filesystem;

// Runs the real installer and uninstaller as child processes and judges them by exit code, by the
// files left on disk and by the registry. A test lays out player folders inside a scratch folder,
// starts the installer through install() and run(), then compares the installed DLLs byte for byte
// with those in the build folder. The fixture clears the registry keys around each of its tests,
// because the uninstall entry is a single machine-wide key that successive installs overwrite. For
// the same reason, these tests must not run side by side against one registry.
const std::string installer = host::build_folder() + QUORVEL_INSTALLER_NAME;
const std::string built_plugin = host::build_folder() + "in_quorvel.dll";
const std::string built_companion = host::build_folder() + "gen_quorvel.dll";

const char uninstall_key[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvel";
const char player_key[] = "Software\\Winamp";
const char player_uninstall_key[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp";

// A missing file reads as "(absent)" and an empty one as "", so a comparison fails with a readable
// message instead of an exception. Binary mode keeps the \r\n of the settings as they are on disk.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(absent)";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // and no longer held when a child process starts.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// True when the file holds the same bytes as the DLL as built.
bool is_the_built_plugin(const std::string& path, const std::string& built = built_plugin) {
    const std::string bytes = read_file(path);
    // The empty check comes first so that two zero-length files don't count as a match.
    return !bytes.empty() && bytes == read_file(built);
}

// Both DLLs as built, in the Plugins folder.
bool has_both_plugins(const std::string& plugins) {
    return is_the_built_plugin(plugins + "in_quorvel.dll") &&
           is_the_built_plugin(plugins + "gen_quorvel.dll", built_companion);
}

// Answers for folders as well as files: the usual player folder is looked up this way, trailing
// backslash included.
bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every file and folder below the folder, by its path relative to it.
std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // A folder gets an entry of its own, so Plugins\in_quorvel.dll comes together with
        // Plugins. Only names are compared this way; contents need read_file() or
        // is_the_built_plugin().
        names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

// The exit code of a command line run to its end; -1 when it did not start or end.
long run(std::string command_line) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // With no application name given, the program is taken from the start of the command line, so
    // callers quote its path in case it holds spaces. The call wants a writable buffer, hence the
    // parameter by value.
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return -1;
    }
    // Keeps this value when the wait passes 60 seconds. As long has 32 bits on Windows, 0xFFFFFFFF
    // comes back as -1, the same answer as for a process that did not start.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(code);
}

// Gives nullopt when the key or value is missing, the type is not REG_SZ or the text does not fit,
// so a caller's value_or() turns each of these into a plain mismatch.
std::optional<std::string> registry_text(HKEY root, const char* key, const char* value) {
    HKEY opened;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
    char text[2048] = {};
    // The last byte is held back and stays zero, because the registry may hold a text without its
    // terminator. Up to 2047 bytes fit; a longer value fails with ERROR_MORE_DATA.
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    const LONG result =
        RegQueryValueExA(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::string(text);
}

bool registry_key_exists(HKEY root, const char* key) {
    HKEY opened;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// value: nullptr for the key's default value.
void set_registry_text(HKEY root, const char* key, const char* value, const std::string& text) {
    HKEY created;
    // A failed assertion leaves only this helper: the calling test carries on with the failure
    // recorded.
    ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value counts the terminating zero, so a text of 9 characters is stored
    // as 10 bytes.
    RegSetValueExA(created, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(created);
}

// The results are ignored because a key that isn't there is the normal case. RegDeleteKeyA takes a
// key's values with it but refuses a key that has subkeys.
void clear_registry() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, uninstall_key);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, player_uninstall_key);
    RegDeleteKeyA(HKEY_CURRENT_USER, player_key);
}

std::string without_trailing_backslash(const std::string& folder) {
    return folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
}

// A fresh folder under the temporary folder, removed with everything in it at the end.
class scratch {
public:
    scratch() {
        static std::atomic<unsigned> counter{0};
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps test programs running at the same time apart, the counter keeps
        // apart the objects within one. GetTempPathA already ends its path with a backslash.
        root_ = std::string(temp) + "quorvel-installer-" + std::to_string(GetCurrentProcessId()) +
                "-" + std::to_string(counter++) + "\\";
        fs::create_directories(root_);
    }
    ~scratch() {
        // A destructor must not throw, so the overload that reports through an error code is used;
        // a folder that can't be removed does not fail the test.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // The object owns its folder on disk: with a copy, whichever was destroyed first would delete
    // the folder under the other.
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;

    // A folder of the player's installation, with a stand-in winamp.exe unless told not to.
    std::string player(const std::string& name, bool with_player = true) const {
        const std::string folder = root_ + name + "\\";
        fs::create_directories(folder);
        if (with_player) write_file(folder + "winamp.exe", "MZ stand-in for the player");
        // The path ends in a backslash, and callers rely on it when they append "Plugins\\"
        // directly.
        return folder;
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// folder: where the player is; empty to let the installer choose.
long install(const std::string& folder) {
    std::string command = "\"" + installer + "\" /S";
    // /D comes last and unquoted, spaces and all.
    if (!folder.empty()) command += " /D=" + without_trailing_backslash(folder);
    return run(command);
}

// Runs the uninstaller with the given command line, as a deployment tool does: when it
// returns, its work is done, its own file gone from the folder too.
void uninstall(const std::string& command_line, const std::string& uninstaller) {
    ASSERT_EQ(run(command_line), 0) << command_line;
    // Checked at once, without waiting or retrying, since callers inspect the folder and the
    // registry straight afterwards.
    ASSERT_FALSE(exists(uninstaller)) << "the uninstaller returned before it was done";
}

class installer_test : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_TRUE(exists(installer)) << installer;
        clear_registry();
    }
    void TearDown() override { clear_registry(); }

    // GoogleTest builds a new fixture object for each test, so no folder is shared between tests.
    // It is removed after TearDown.
    scratch folders_;
};

TEST_F(installer_test, silent_install_puts_the_plugin_into_the_chosen_players_plugins_folder) {
    const std::string player = folders_.player("Winamp");
    ASSERT_EQ(install(player), 0);

    const std::string plugins = player + "Plugins\\";
    EXPECT_TRUE(has_both_plugins(plugins));
    // The whole set is compared, so a stray extra file fails the test just as a missing one does.
    EXPECT_EQ(listing(player),
              (std::set<std::string>{"winamp.exe", "Plugins", "Plugins\\in_quorvel.dll",
                                     "Plugins\\gen_quorvel.dll", "Plugins\\uninstall_quorvel.exe"}));

    const std::string uninstaller = plugins + "uninstall_quorvel.exe";
    const struct {
        const char* value;
        std::string text;
    } entry[] = {
        {"DisplayName", "Quorvel 0.57c (Winamp plug-in)"},
        {"DisplayVersion", "0.57c"},
        {"Publisher", "The Quorvel developers"},
        {"InstallLocation", without_trailing_backslash(plugins)},
        {"UninstallString", "\"" + uninstaller + "\""},
        {"QuietUninstallString", "\"" + uninstaller + "\" /S"},
        {"DisplayIcon", "\"" + uninstaller + "\",0"},
    };
    for (const auto& field : entry) {
        EXPECT_EQ(registry_text(HKEY_LOCAL_MACHINE, uninstall_key, field.value).value_or("(absent)"),
                  field.text)
            << field.value;
    }
}

// Nobody is there to say that the folder is right.
TEST_F(installer_test, a_silent_install_into_a_folder_without_the_player_refuses_and_writes_nothing) {
    const std::string folder = folders_.player("Not a player", false);
    EXPECT_EQ(install(folder), 2);
    // Folders are listed too, so even an empty Plugins folder left behind would fail here.
    EXPECT_TRUE(listing(folder).empty());
    EXPECT_FALSE(registry_key_exists(HKEY_LOCAL_MACHINE, uninstall_key));
}

TEST_F(installer_test, installing_again_replaces_the_plugin_and_keeps_the_settings) {
    const std::string player = folders_.player("Winamp");
    const std::string plugins = player + "Plugins\\";
    ASSERT_EQ(install(player), 0);
    // What the user and the player have put there since: settings, another plug-in, and an
    // older build of this one.
    const std::string settings =
        "[quorvel]\r\ntitle_format=%title% (%album%)\r\nignore_errors=false\r\n"
        "[plugins]\r\nFLAC=IN_OTHER.DLL\r\n";
    write_file(plugins + "in_quorvel.ini", settings);
    write_file(plugins + "in_other.dll", "another input plug-in");
    // These bytes differ from the build, so has_both_plugins() can pass only if the second install
    // really overwrote both DLLs.
    write_file(plugins + "in_quorvel.dll", "an older build");
    write_file(plugins + "gen_quorvel.dll", "an older companion");

    ASSERT_EQ(install(player), 0);
    EXPECT_TRUE(has_both_plugins(plugins));
    EXPECT_EQ(read_file(plugins + "in_quorvel.ini"), settings);
    EXPECT_EQ(read_file(plugins + "in_other.dll"), "another input plug-in");
    EXPECT_TRUE(exists(plugins + "uninstall_quorvel.exe"));
}

TEST_F(installer_test, silent_uninstall_removes_what_was_installed_and_keeps_the_settings) {
    const std::string player = folders_.player("Winamp");
    const std::string plugins = player + "Plugins\\";
    write_file(plugins + "in_other.dll", "another input plug-in");
    ASSERT_EQ(install(player), 0);
    const std::string settings = "[quorvel]\r\nunpack_flac_files=true\r\n";
    write_file(plugins + "in_quorvel.ini", settings);

    // As the system's list of programs runs it.
    const auto quiet = registry_text(HKEY_LOCAL_MACHINE, uninstall_key, "QuietUninstallString");
    ASSERT_TRUE(quiet);
    uninstall(*quiet, plugins + "uninstall_quorvel.exe");

    EXPECT_FALSE(registry_key_exists(HKEY_LOCAL_MACHINE, uninstall_key));
    // Plugins itself must stay, because it still holds two files that the installer did not put
    // there.
    EXPECT_EQ(listing(player), (std::set<std::string>{"winamp.exe", "Plugins",
                                                      "Plugins\\in_other.dll",
                                                      "Plugins\\in_quorvel.ini"}));
    EXPECT_EQ(read_file(plugins + "in_quorvel.ini"), settings);
    EXPECT_EQ(read_file(plugins + "in_other.dll"), "another input plug-in");
}

TEST_F(installer_test, a_plugin_in_use_stops_the_uninstall_with_everything_in_place) {
    const std::string player = folders_.player("Winamp");
    const std::string plugins = player + "Plugins\\";
    ASSERT_EQ(install(player), 0);
    const auto before = listing(player);
    // As the running player holds it.
    HMODULE held = LoadLibraryA((plugins + "in_quorvel.dll").c_str());
    ASSERT_NE(held, nullptr);
    const std::string uninstaller = plugins + "uninstall_quorvel.exe";
    // run() is called directly because uninstall() insists on exit code 0 and on the uninstaller
    // being gone.
    EXPECT_EQ(run("\"" + uninstaller + "\" /S"), 1);
    FreeLibrary(held);
    EXPECT_EQ(listing(player), before);
    // The listing compares names only; this shows that the contents survived as well.
    EXPECT_TRUE(has_both_plugins(plugins));
    EXPECT_TRUE(registry_key_exists(HKEY_LOCAL_MACHINE, uninstall_key));
}

TEST_F(installer_test, uninstalling_an_earlier_install_keeps_the_entry_of_the_later_one) {
    const std::string first = folders_.player("First player");
    const std::string second = folders_.player("Second player");
    ASSERT_EQ(install(first), 0);
    // Both installs write the same uninstall key, so from here on it describes the second folder.
    ASSERT_EQ(install(second), 0);

    const std::string uninstaller = first + "Plugins\\uninstall_quorvel.exe";
    uninstall("\"" + uninstaller + "\" /S", uninstaller);

    EXPECT_FALSE(exists(first + "Plugins\\in_quorvel.dll"));
    EXPECT_FALSE(exists(first + "Plugins\\gen_quorvel.dll"));
    EXPECT_TRUE(has_both_plugins(second + "Plugins\\"));
    EXPECT_EQ(registry_text(HKEY_LOCAL_MACHINE, uninstall_key, "InstallLocation").value_or(""),
              second + "Plugins");
}

// Without /D the installer proposes the folder that the player recorded when it was
// installed, and otherwise the usual one.
TEST_F(installer_test, the_proposed_folder_is_the_one_the_player_recorded_or_the_usual_one) {
    char program_files[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA("ProgramFiles", program_files, MAX_PATH), 0u);
    const std::string usual = std::string(program_files) + "\\Winamp\\";
    // Remembered before anything is written, so that the cleanup at the end spares a player folder
    // that was already there.
    const bool usual_existed = exists(usual);
    if (!usual_existed) write_file(usual + "winamp.exe", "MZ stand-in for the player");

    const std::string recorded = folders_.player("Recorded player");
    const std::string uninstalled = folders_.player("Player with an uninstaller");
    // Only named, not created: this is the recorded folder that no longer exists.
    const std::string gone = folders_.root() + "Removed player\\";
    // Each row sets up the registry and names the folder that must win. In the fourth, the user's
    // key points to the missing folder, so the path of UninstWA.exe decides, less its file name.
    // That file is not written in any row; only its path counts.
    const struct {
        const char* name;
        std::optional<std::string> user_folder;      // HKCU\Software\Winamp, default value
        std::optional<std::string> uninstall_string;  // the player's uninstall entry
        std::string given;                            // /D, when not empty
        std::string expected;
    } cases[] = {
        {"the folder recorded for the user comes first", without_trailing_backslash(recorded),
         "\"" + uninstalled + "UninstWA.exe\"", "", recorded},
        {"the folder of the player's quoted uninstaller", std::nullopt,
         "\"" + uninstalled + "UninstWA.exe\"", "", uninstalled},
        {"the folder of the player's unquoted uninstaller", std::nullopt,
         uninstalled + "UninstWA.exe", "", uninstalled},
        {"a recorded folder that is gone gives way", without_trailing_backslash(gone),
         "\"" + uninstalled + "UninstWA.exe\"", "", uninstalled},
        {"nothing recorded: the usual folder", std::nullopt, std::nullopt, "", usual},
        {"a folder given with /D wins", without_trailing_backslash(recorded), std::nullopt,
         uninstalled, uninstalled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp clears the registry once per test, not per row, and the previous row's install has
        // left its own entry too.
        clear_registry();
        if (c.user_folder) set_registry_text(HKEY_CURRENT_USER, player_key, nullptr, *c.user_folder);
        if (c.uninstall_string) {
            set_registry_text(HKEY_LOCAL_MACHINE, player_uninstall_key, "UninstallString",
                              *c.uninstall_string);
        }
        ASSERT_EQ(install(c.given), 0);
        EXPECT_TRUE(is_the_built_plugin(c.expected + "Plugins\\in_quorvel.dll"));
        EXPECT_EQ(registry_text(HKEY_LOCAL_MACHINE, uninstall_key, "InstallLocation").value_or(""),
                  c.expected + "Plugins");
        std::error_code ignored;
        // Four rows expect the same folder, so a DLL left from an earlier row could make a later
        // one pass.
        fs::remove_all(c.expected + "Plugins", ignored);
    }
    if (!usual_existed) {
        std::error_code ignored;
        fs::remove_all(usual, ignored);
    }
}

TEST(installer_version, the_installer_names_the_release_it_installs) {
    release_test::version_info info(installer);
    release_test::expect_release(info, {
                                           {"ProductName", "Quorvel"},
                                           {"ProductVersion", "0.57c"},
                                           {"FileVersion", "0.57.3.0"},
                                           {"CompanyName", "The Quorvel developers"},
                                       });
}

}  // namespace
