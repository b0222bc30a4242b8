#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_tree.h"
#include "test_support.h"
#include "work_folder.h"

using testing_support::FilesBelow;
using testing_support::FileExists;
using testing_support::LeaveWorkFolderMark;
using testing_support::ScopedFoldersSeenAsLinks;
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

// Folders below one parent: a running copy's, a crashed copy's (marked)
// with files, a read-only file and a sub-folder; folders of our names that
// carry no mark (another program's, an older version's with its lock file
// beside it, one whose mark file says something else); folders and a file
// whose names are not ours. Only the crashed copy's goes.
TEST(PrivateWorkFolder, RemovesOnlyTheMarkedWorkFoldersNoRunningCopyHolds) {
    TempFolder parent;
    const std::string base = parent.Path() + "\\";
    core::PrivateWorkFolder running(base);
    ASSERT_TRUE(running.IsHeld());
    EXPECT_EQ(running.Path(), base + "~SPI0000\\");
    WriteFile(running.Path() + "copy.zip");

    const std::string crashed = parent.MakeFolder("~SPIfff0");
    LeaveWorkFolderMark(crashed);
    WriteFile(crashed + "\\copy.png");
    WriteFile(crashed + "\\locked.txt", FILE_ATTRIBUTE_READONLY);
    parent.MakeFolder("~SPIfff0\\nested");
    WriteFile(crashed + "\\nested\\inner.txt");

    const std::vector<std::string> unmarked = {"~SPI0003\\keep.txt", "~SPI0003\\sub\\deep.txt",
                                               "~SPI0005\\other.bmp", "~SPIfff5\\old.png",
                                               "~SPIfff6\\" + std::string(core::kWorkFolderMarkName)};
    for (const char* folder : {"~SPI0003", "~SPI0003\\sub", "~SPI0005", "~SPIfff5", "~SPIfff6"})
        parent.MakeFolder(folder);
    for (const std::string& file : unmarked) WriteFile(base + file);
    WriteFile(base + "~SPIfff5.lock");
    LeaveWorkFolderMark(base + "~SPIfff6", "Something else\r\n");
    const char* const notOurs[] = {"~SPIFFF1", "~SPIfff", "~SPIfff20", "~SPIzzzz", "other"};
    for (const char* name : notOurs) WriteFile(parent.MakeFolder(name) + "\\keep.txt");
    WriteFile(base + "~SPIfff3");

    core::PrivateWorkFolder next(base);
    EXPECT_EQ(next.Path(), base + "~SPI0001\\");
    EXPECT_FALSE(FileExists(crashed));
    EXPECT_TRUE(FileExists(running.Path() + "copy.zip"));
    for (const std::string& file : unmarked) EXPECT_TRUE(FileExists(base + file)) << file;
    for (const char* name : notOurs) EXPECT_TRUE(FileExists(base + name + "\\keep.txt")) << name;
    EXPECT_TRUE(FileExists(base + "~SPIfff3"));

    running.Remove();
    EXPECT_FALSE(FileExists(base + "~SPI0000"));
    EXPECT_TRUE(FileExists(next.Path()));
    // A running copy's folder carries its mark, which no other copy can take.
    EXPECT_EQ(FilesBelow(next.Path()), std::vector<std::string>{core::kWorkFolderMarkName});
    EXPECT_EQ(CreateFileA((next.Path() + core::kWorkFolderMarkName).c_str(), GENERIC_READ, FILE_SHARE_READ |
                          FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    next.Remove();
    EXPECT_FALSE(FileExists(next.Path()));
}

// Under the first name: a crashed copy's folder is taken over, emptied; a
// folder without the mark is stepped over as it is.
TEST(PrivateWorkFolder, OnlyAMarkedFolderLeftBehindIsTakenOverEmpty) {
    TempFolder parent;
    const std::string left = parent.MakeFolder("~SPI0000");
    LeaveWorkFolderMark(left);
    WriteFile(left + "\\old.png");
    const std::string foreign = parent.MakeFolder("~SPI0001");
    WriteFile(foreign + "\\keep.png");
    {
        core::PrivateWorkFolder folder(parent.Path() + "\\");
        ASSERT_TRUE(folder.IsHeld());
        EXPECT_EQ(folder.Path(), left + "\\");
        EXPECT_FALSE(FileExists(left + "\\old.png"));
    }
    EXPECT_FALSE(FileExists(left));
    core::PrivateWorkFolder folder(parent.Path() + "\\");
    EXPECT_EQ(folder.Path(), parent.Path() + "\\~SPI0000\\");
    core::PrivateWorkFolder second(parent.Path() + "\\");
    EXPECT_EQ(second.Path(), parent.Path() + "\\~SPI0002\\");
    EXPECT_TRUE(FileExists(foreign + "\\keep.png"));
}

// Links, in a work folder being removed or in place of one, are not gone
// through. Folders seen as links stand in for them here, where no link can
// be made: their files must stay.
TEST(PrivateWorkFolder, RemovingNeverGoesThroughALink) {
    TempFolder parent;
    const std::string base = parent.Path() + "\\";
    const std::string crashed = parent.MakeFolder("~SPIfff0");
    LeaveWorkFolderMark(crashed);
    WriteFile(crashed + "\\copy.png");
    WriteFile(parent.MakeFolder("~SPIfff0\\link") + "\\precious.txt");
    {
        ScopedFoldersSeenAsLinks links;
        core::PrivateWorkFolder folder(base);
        ASSERT_TRUE(folder.IsHeld());
        const std::string inside = folder.Path() + "link";
        ASSERT_TRUE(CreateDirectoryA(inside.c_str(), nullptr));
        WriteFile(inside + "\\precious.txt");
        folder.Remove();
        EXPECT_TRUE(FileExists(folder.Path() + "link\\precious.txt"));
        EXPECT_EQ(FilesBelow(crashed), std::vector<std::string>{"link\\precious.txt"});
    }
    // In place of a work folder, marked and all.
    const std::string linked = parent.MakeFolder("~SPIfff1");
    LeaveWorkFolderMark(linked);
    WriteFile(linked + "\\precious.txt");
    ScopedFoldersSeenAsLinks links("~SPIfff1");
    core::PrivateWorkFolder folder(base);
    EXPECT_EQ(links.Met(), std::vector<std::string>{linked});
    EXPECT_TRUE(FileExists(linked + "\\precious.txt"));
}

// With real links, where the system makes them.
TEST(PrivateWorkFolder, LinksAreNeverFollowed) {
    TempFolder parent, outside;
    const std::string base = parent.Path() + "\\";
    WriteFile(outside / "precious.txt");
    const std::string crashed = parent.MakeFolder("~SPIfff0");
    LeaveWorkFolderMark(crashed);
    // Wine 8 says it made the link but then cannot go through it.
    if (!CreateSymbolicLinkA((crashed + "\\link").c_str(), outside.Path().c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        !CreateSymbolicLinkA((base + "~SPIfff1").c_str(), outside.Path().c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        !FileExists(crashed + "\\link\\precious.txt")) {
        GTEST_SKIP() << "folder links cannot be made here";
    }
    LeaveWorkFolderMark(outside.Path());
    core::PrivateWorkFolder folder(base);
    EXPECT_FALSE(FileExists(crashed));
    EXPECT_TRUE(FileExists(outside / "precious.txt"));
    EXPECT_TRUE(FileExists(base + "~SPIfff1\\precious.txt"));
    RemoveDirectoryA((base + "~SPIfff1").c_str());
}

}  // namespace
