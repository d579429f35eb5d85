// Under the Cyrillic code page the file-type label reaches the player in CP1251.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "player.h"
#include "player_folder.h"

namespace {

TEST(shell_record_cp1251, the_file_type_label_arrives_in_the_ansi_code_page) {
    ASSERT_EQ(GetACP(), 1251u) << "run with LC_ALL=ru_RU.UTF-8";
    host::player_folder folder;
    host::player player(folder);
    const char* list = player.quorvel().FileExtensions;
    EXPECT_STREQ(list, "CUE");
    const char* label = list + std::strlen(list) + 1;
    // "CUE файл (*.CUE)" and six spaces, in Windows-1251.
    EXPECT_STREQ(label, "CUE \xF4\xE0\xE9\xEB (*.CUE)      ");
    EXPECT_EQ(label[std::strlen(label) + 1], '\0') << "the list ends with an empty text";
}

}  // namespace
