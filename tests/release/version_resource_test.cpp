// The version resource of in_quorvel.dll as built, read back the way Windows Explorer and
// the player's plug-in list read it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/winamp_sdk.h"
#include "player_folder.h"
#include "version_info.h"

namespace {

// Checks the DLL's version resource in three steps: the numeric block, the texts, and their
// agreement with the description the plug-in reports once loaded. The first two only read the file
// through version_info; the last also loads the DLL into the test process.
const std::string plugin = host::build_folder() + "in_quorvel.dll";

TEST(version_resource, fixed_part_holds_the_numeric_version_of_a_dll) {
    release_test::version_info info(plugin);
    ASSERT_TRUE(info.present()) << "no version resource in " << plugin;
    const auto fixed = info.fixed();
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit parts, high word first: 0 and 57, then 3 and 0, give 0.57.3.0.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 0);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), 57);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), 3);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 0);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    // Only flag bits that the mask marks as valid count.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "no debug or pre-release flag";
}

TEST(version_resource, texts_name_the_plugin_in_the_block_its_translation_lists) {
    release_test::version_info info(plugin);
    ASSERT_TRUE(info.present());
    const auto translations = info.translations();
    // Must stop the test on failure, as the lines below index the first pair.
    ASSERT_EQ(translations.size(), 1u);
    EXPECT_EQ(translations[0].first, 0x0409) << "US English";
    // 1200 is 0x04B0, so with 0x0409 the pair names block 040904B0, the one text() reads.
    EXPECT_EQ(translations[0].second, 1200) << "UTF-16";

    release_test::expect_release(
        info, {
                  {"ProductName", "Quorvel"},
                  {"ProductVersion", "0.57c"},
                  {"FileVersion", "0.57.3.0"},
                  {"FileDescription", "Quorvel: CUE sheet tracks for Winamp (input plug-in)"},
                  {"OriginalFilename", "in_quorvel.dll"},
                  {"InternalName", "in_quorvel"},
                  {"CompanyName", "The Quorvel developers"},
                  {"LegalCopyright", "Copyright (c) 2026 The Quorvel developers"},
              });
}

// The player lists the plug-in by the description in its record: both name one release.
TEST(version_resource, product_version_is_the_release_the_plugin_calls_itself) {
    release_test::version_info info(plugin);
    // A missing text becomes "(absent)", so the comparison below fails instead of throwing.
    const std::string version = info.text("ProductVersion").value_or("(absent)");
    HMODULE library = LoadLibraryA(plugin.c_str());
    ASSERT_NE(library, nullptr);
    auto get = reinterpret_cast<winampGetInModule2_fn>(
        reinterpret_cast<void*>(GetProcAddress(library, "winampGetInModule2")));
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(std::string(get()->description), "Quorvel v" + version);
    // Released only after the comparison, because the description is read from the loaded DLL.
    FreeLibrary(library);
}

}  // namespace
