// The one walk over folder trees: files found in order, everything removed
// but what a link points at. Folders named "link" stand in for junctions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_tree.h"
#include "folder_tree.h"
#include "test_support.h"

using testing_support::FilesBelow;
using testing_support::FileExists;
using testing_support::ScopedFoldersSeenAsLinks;
using testing_support::TempFolder;

namespace {

// a.txt, ro.txt (read-only), sub\b.txt, sub\deeper\c.txt, and two folders
// seen as links holding what they point at: link\precious.txt and
// sub\link\precious.txt.
class FolderTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = temp.MakeFolder("tree");
        temp.Write("tree\\a.txt", "a");
        temp.Write("tree\\ro.txt", "r");
        SetFileAttributesA((root + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        temp.MakeFolder("tree\\sub");
        temp.Write("tree\\sub\\b.txt", "b");
        temp.MakeFolder("tree\\sub\\deeper");
        temp.Write("tree\\sub\\deeper\\c.txt", "c");
        temp.MakeFolder("tree\\link");
        temp.Write("tree\\link\\precious.txt", "p");
        temp.MakeFolder("tree\\sub\\link");
        temp.Write("tree\\sub\\link\\precious.txt", "p");
    }

    TempFolder temp;
    std::string root;
};

TEST_F(FolderTree, VisitsEveryFileButNoneThroughALink) {
    ScopedFoldersSeenAsLinks links;
    for (const std::string& folder : {root, root + "\\"}) {
        std::vector<std::string> visited;
        EXPECT_TRUE(core::VisitFilesBelow(folder, [&](const std::string& path) {
            visited.push_back(path.substr(root.size() + 1));
            return true;
        }));
        // A folder's own files come before its sub-folders'.
        ASSERT_EQ(visited.size(), 4u) << folder;
        EXPECT_EQ(visited[2], "sub\\b.txt");
        EXPECT_EQ(visited[3], "sub\\deeper\\c.txt");
    }
    EXPECT_EQ(links.Met().size(), 4u);  // each walk met both links and went into neither

    int calls = 0;
    EXPECT_FALSE(core::VisitFilesBelow(root, [&](const std::string&) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
}

TEST_F(FolderTree, RemovingLeavesWhatALinkPointsAt) {
    {
        ScopedFoldersSeenAsLinks links;
        EXPECT_FALSE(core::RemoveFolderTree(root));
        // The links stay only because they are real folders here, which
        // removing a link as a link cannot remove.
        EXPECT_EQ(FilesBelow(root), (std::vector<std::string>{"link\\precious.txt", "sub\\link\\precious.txt"}));

        // A folder that is itself a link is not gone into either.
        EXPECT_FALSE(core::RemoveFolderTree(root + "\\link\\"));
        EXPECT_TRUE(FileExists(root + "\\link\\precious.txt"));
    }
    EXPECT_TRUE(core::RemoveFolderTree(root + "\\"));
    EXPECT_FALSE(FileExists(root));
    EXPECT_TRUE(core::RemoveFolderTree(root)) << "nothing left of that name";
}

TEST_F(FolderTree, ContentsGoAndTheFolderStays) {
    ScopedFoldersSeenAsLinks links("none");
    core::RemoveFolderContents(root);
    EXPECT_TRUE(FileExists(root));
    EXPECT_TRUE(FilesBelow(root).empty());
    EXPECT_FALSE(FileExists(root + "\\sub"));
    // A file is not a folder to remove.
    const std::string file = temp.Write("file.txt", "f");
    EXPECT_FALSE(core::RemoveFolderTree(file));
    EXPECT_TRUE(FileExists(file));
}

}  // namespace
