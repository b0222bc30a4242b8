#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "work_folder.h"

using testing_support::FileExists;
using testing_support::TempFolder;

namespace {

void WriteFile(const std::string& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    CloseHandle(file);
}

TEST(WorkFolderName, IsTheTildeSpiAndFourLowerCaseHexDigits) {
    for (const char* name : {"~SPI0000", "~SPIffff", "~SPI12ab"}) EXPECT_TRUE(core::IsWorkFolderName(name)) << name;
    for (const char* name : {"~SPI000", "~SPI00000", "~SPIFFFF", "~spi0000", "~SPI00g0", "SPI00000", "~SPI00 0", ""})
        EXPECT_FALSE(core::IsWorkFolderName(name)) << name;
}

// Folders below one parent: a running copy's, a crashed copy's with files,
// a read-only file and a sub-folder, and folders and a file whose names are
// not ours. Only the crashed copy's goes.
TEST(PrivateWorkFolder, RemovesOnlyTheWorkFoldersNoRunningCopyHolds) {
    TempFolder parent;
    const std::string base = parent.Path() + "\\";
    core::PrivateWorkFolder running(base);
    ASSERT_TRUE(running.IsHeld());
    EXPECT_EQ(running.Path(), base + "~SPI0000\\");
    WriteFile(running.Path() + "copy.zip");

    const std::string crashed = parent.MakeFolder("~SPIfff0");
    WriteFile(crashed + "\\copy.png");
    WriteFile(crashed + "\\locked.txt", FILE_ATTRIBUTE_READONLY);
    parent.MakeFolder("~SPIfff0\\nested");
    WriteFile(crashed + "\\nested\\inner.txt");
    const char* const notOurs[] = {"~SPIFFF1", "~SPIfff", "~SPIfff20", "~SPIzzzz", "other"};
    for (const char* name : notOurs) WriteFile(parent.MakeFolder(name) + "\\keep.txt");
    WriteFile(base + "~SPIfff3");

    core::PrivateWorkFolder next(base);
    EXPECT_EQ(next.Path(), base + "~SPI0001\\");
    EXPECT_FALSE(FileExists(crashed));
    EXPECT_TRUE(FileExists(running.Path() + "copy.zip"));
    for (const char* name : notOurs) EXPECT_TRUE(FileExists(base + name + "\\keep.txt")) << name;
    EXPECT_TRUE(FileExists(base + "~SPIfff3"));

    running.Remove();
    EXPECT_FALSE(FileExists(base + "~SPI0000"));
    EXPECT_TRUE(FileExists(next.Path()));
}

TEST(PrivateWorkFolder, AFolderLeftBehindUnderTheFirstNameIsTakenOverEmpty) {
    TempFolder parent;
    const std::string left = parent.MakeFolder("~SPI0000");
    WriteFile(left + "\\old.png");
    core::PrivateWorkFolder folder(parent.Path() + "\\");
    ASSERT_TRUE(folder.IsHeld());
    EXPECT_EQ(folder.Path(), left + "\\");
    EXPECT_FALSE(FileExists(left + "\\old.png"));
}

// A link, in place of a work folder or inside one, is removed without going
// through it: what it points at stays.
TEST(PrivateWorkFolder, LinksAreNeverFollowed) {
    TempFolder parent, outside;
    const std::string base = parent.Path() + "\\";
    WriteFile(outside / "precious.txt");
    const std::string crashed = parent.MakeFolder("~SPIfff0");
    // Wine 8 says it made the link but then cannot go through it.
    if (!CreateSymbolicLinkA((crashed + "\\link").c_str(), outside.Path().c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        !CreateSymbolicLinkA((base + "~SPIfff1").c_str(), outside.Path().c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        !FileExists(crashed + "\\link\\precious.txt")) {
        GTEST_SKIP() << "folder links cannot be made here";
    }
    core::PrivateWorkFolder folder(base);
    EXPECT_FALSE(FileExists(crashed));
    EXPECT_TRUE(FileExists(outside / "precious.txt"));
    EXPECT_TRUE(FileExists(base + "~SPIfff1\\precious.txt"));
    RemoveDirectoryA((base + "~SPIfff1").c_str());
}

}  // namespace
