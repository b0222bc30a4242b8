// OpenSelected: folder rows, file rows and shortcut rows in folder mode;
// entries read to memory, nested archives and copies handed to the system in
// archive mode; and what is reported when an entry cannot be had.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_page_fixture.h"

using browser_testing::ScopedOpenMarker;
using testing_support::FileExists;
using testing_support::ReadFile;

namespace {

// ".twopen" files are opened by a command that leaves a marker copy;
// ".twnone" files have no program at all.
class OpenSelected : public browser_testing::ListPageTest {
protected:
    ScopedOpenMarker marker{".twopen"};

    std::string WorkFile(const std::string& name) { return std::string(Context().WorkFolder()) + name; }
    void OpenRow(const std::string& name) {
        int row = FindRow(name);
        ASSERT_GE(row, 0) << name;
        SelectOnly(row);
        Page().OpenSelected();
    }
    void ExpectOneBox(const char* caption) {
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, caption);
        EXPECT_EQ(boxes.Boxes()[0].text, "ファイルが開けません");
        boxes.Clear();
    }
};

TEST_F(OpenSelected, FolderModeListsFolderRowsAndArchiveRows) {
    std::string sub = files.MakeFolder("sub");
    files.Write("sub\\deep.txt", "d");
    std::string archive = files.Write("arc.fxa", FixtureArchive({{"one.txt", "1"}}));
    ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);

    Page().OpenSelected();  // no row selected: nothing happens
    EXPECT_STREQ(Context().CurrentPath(), files.Path().c_str());

    OpenRow("sub");
    EXPECT_EQ(lstrcmpiA(Context().CurrentPath(), sub.c_str()), 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"deep.txt"}));

    ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);
    OpenRow("arc.fxa");
    EXPECT_TRUE(Page().IsArchiveMode());
    EXPECT_EQ(lstrcmpiA(Context().CurrentPath(), archive.c_str()), 0);
    EXPECT_EQ(Title(), "Tarnwick - arc.fxa");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(OpenSelected, FolderModeHandsOtherFilesToTheSystem) {
    std::string opened = files.Write("note.twopen", "for the system");
    files.Write("orphan.twnone", "no program");
    ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);

    OpenRow("note.twopen");
    EXPECT_TRUE(WaitForFile(opened + ".opened", "for the system"));
    EXPECT_TRUE(boxes.Boxes().empty());

    OpenRow("orphan.twnone");
    ExpectOneBox("未対応のフォーマット");
    // The listing stays as it was.
    EXPECT_STREQ(Context().CurrentPath(), files.Path().c_str());
    EXPECT_FALSE(Page().IsArchiveMode());
}

TEST_F(OpenSelected, ShortcutRowToAFolderListsTheTarget) {
    std::string target = files.MakeFolder("target");
    files.Write("target\\inside.txt", "i");
    std::string listed = files.MakeFolder("listed");
    ASSERT_TRUE(MakeShortcut(listed + "\\to target.lnk", target)) << "the shell cannot make shortcuts here";
    ASSERT_EQ(Page().OpenFolder(listed.c_str()), 0);
    ASSERT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(List().GetItemState(0, LVIS_OVERLAYMASK), static_cast<UINT>(INDEXTOOVERLAYMASK(2)));

    SelectOnly(0);
    Page().OpenSelected();
    EXPECT_EQ(lstrcmpiA(Context().CurrentPath(), target.c_str()), 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"inside.txt"}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(OpenSelected, NestedArchiveIsListedFromMemoryAndBackspaceReturns) {
    std::string inner = FixtureArchive({{"a.txt", "aa"}, {"b.txt", "bbb"}});
    std::string outer = files.Write("outer.fxa", FixtureArchive({{"readme.txt", "r"}, {"sub\\inner.fxa", inner}}));
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);

    OpenRow("inner.fxa");
    EXPECT_TRUE(Page().IsArchiveMode());
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(Title(), "Tarnwick - inner.fxa");
    EXPECT_STREQ(Context().CurrentPath(), WorkFile("inner.fxa").c_str());
    EXPECT_TRUE(boxes.Boxes().empty());

    PressBackspace();
    EXPECT_STREQ(Context().CurrentPath(), outer.c_str());
    EXPECT_EQ(Column(0), (std::vector<std::string>{"readme.txt", "inner.fxa"}));
}

// 表 and ソ end in 5C, a backslash's byte.
TEST_F(OpenSelected, NestedArchiveWhoseNameHasABackslashTrailByteOpens) {
    std::string inner = FixtureArchive({{"ソ.txt", "s"}});
    std::string outer = files.Write("表.fxa", FixtureArchive({{"ソ\\表.fxa", inner}}));
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);

    OpenRow("表.fxa");
    EXPECT_EQ(Title(), "Tarnwick - 表.fxa");
    EXPECT_EQ(Column(0), std::vector<std::string>{"ソ.txt"});
    EXPECT_NE(Context().CurrentPath(), outer);
    EXPECT_TRUE(boxes.Boxes().empty());

    PressBackspace();
    EXPECT_STREQ(Context().CurrentPath(), outer.c_str());
}

TEST_F(OpenSelected, EntryNoPluginAcceptsIsCopiedToTheWorkFolderAndHandedOn) {
    std::string outer = files.Write(
        "outer.fxa", FixtureArchive({{"docs\\letter.twopen", "dear reader"}, {"orphan.twnone", "nobody"}}));
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);

    OpenRow("letter.twopen");
    std::string copy = WorkFile("letter.twopen");
    EXPECT_TRUE(WaitForFile(copy + ".opened", "dear reader"));
    EXPECT_TRUE(boxes.Boxes().empty());

    // No program for it: the copy is made, the system refuses it.
    OpenRow("orphan.twnone");
    ExpectOneBox("未対応のフォーマット");
    EXPECT_EQ(ReadFile(WorkFile("orphan.twnone")), "nobody");
    // Neither changed the listing.
    EXPECT_STREQ(Context().CurrentPath(), outer.c_str());
    EXPECT_EQ(List().GetItemCount(), 2);
}

TEST_F(OpenSelected, EntryNamesThatLeaveTheWorkFolderAreRefused) {
    // The fixture splits a name at its last backslash into path and
    // filename, so these give file names with a separator, "..", a drive
    // or a device.
    const std::vector<std::string> hostile = {"../../evil.twnone", "x\\..", "C:evil.twnone", "nul.twnone",
                                              "..\\..\\evil.twnone"};
    std::vector<Entry> entries;
    for (const std::string& name : hostile) entries.push_back({name, "evil"});
    std::string outer = files.Write("outer.fxa", FixtureArchive(entries));
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
    ASSERT_EQ(List().GetItemCount(), 5);

    for (int row = 0; row < 4; ++row) {
        SelectOnly(row);
        Page().OpenSelected();
        SCOPED_TRACE(hostile[row]);
        ExpectOneBox("未対応のフォーマット");
    }
    EXPECT_FALSE(FileExists(WorkFile("..\\evil.twnone")));
    EXPECT_FALSE(FileExists(WorkFile("..\\..\\evil.twnone")));
    EXPECT_FALSE(FileExists(WorkFile("evil.twnone")));

    // A path part that climbs does not matter: only the file name is used.
    SelectOnly(4);
    Page().OpenSelected();
    ExpectOneBox("未対応のフォーマット");
    EXPECT_EQ(ReadFile(WorkFile("evil.twnone")), "evil");
    EXPECT_FALSE(FileExists(WorkFile("..\\..\\evil.twnone")));
}

TEST_F(OpenSelected, EntriesThatCannotBeHadAreReported) {
    // The archive is listed, then changed on disk under the listing.
    const std::string listed = FixtureArchive({{"entry.twnone", std::string(100, 'e')}});
    struct Case {
        const char* what;
        std::string replacement;
        const char* caption;  // null: nothing shown
    };
    const Case cases[] = {
        {"no plug-in accepts the archive any more", "junk", "未対応のフォーマット"},
        {"the entry is cut short: GetFile fails", listed.substr(0, listed.size() - 50), "データが壊れている"},
        // The plug-in now returns 10 bytes where the record says 100: they
        // are offered to the plug-ins, but no cut copy is handed on.
        {"the plug-in returns less than the record says", FixtureArchive({{"entry.twnone", "0123456789"}}),
         "未対応のフォーマット"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string outer = files.Write("outer.fxa", listed);
        ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
        DeleteFileA(WorkFile("entry.twnone").c_str());
        files.Write("outer.fxa", c.replacement);
        SelectOnly(0);
        Page().OpenSelected();
        ExpectOneBox(c.caption);
        EXPECT_FALSE(FileExists(WorkFile("entry.twnone")));
    }

    // A row whose item data is no index of the table opens nothing.
    std::string outer = files.Write("outer.fxa", listed);
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
    List().SetItemData(0, 7);
    SelectOnly(0);
    Page().OpenSelected();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_FALSE(FileExists(WorkFile("entry.twnone")));
}

}  // namespace
