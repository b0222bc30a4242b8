#include <gtest/gtest.h>

#include "shell_items.h"

namespace {

// On Windows a .zip is a folder and a stream to the shell: the plug-ins
// read it as a file.
TEST(ShellItems, ArchiveFilesThatTheShellCallsFoldersAreFiles) {
    EXPECT_TRUE(browser::IsListableFolder(SFGAO_FOLDER | SFGAO_FILESYSTEM));
    EXPECT_FALSE(browser::IsListableFolder(SFGAO_FOLDER | SFGAO_STREAM | SFGAO_FILESYSTEM));
    EXPECT_FALSE(browser::IsListableFolder(SFGAO_STREAM | SFGAO_FILESYSTEM));
    EXPECT_FALSE(browser::IsListableFolder(0));
}

}  // namespace
