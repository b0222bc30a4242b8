// Dropping files on the list page: the first name only, shortcuts followed
// to their end, and nothing handed to the system.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_page_fixture.h"

using browser_testing::ScopedOpenMarker;

namespace {

// Drops lists of paths on the list page and checks what it then shows: the current path, the rows
// and any message box. Each test makes its own files, folders or shortcuts, calls Drop and reads
// the state afterwards. That state lasts from one drop to the next, so a test that repeats a
// target closes the listing in between.
class DropFiles : public browser_testing::ListPageTest {};

TEST_F(DropFiles, OnlyTheFirstNameIsOpened) {
    std::string first = files.MakeFolder("first");
    std::string second = files.MakeFolder("second");
    Drop({first, second});
    EXPECT_STREQ(Context().CurrentPath(), first.c_str());

    // Now a file comes first and a folder second: opening the last name, or preferring folders,
    // would fail here.
    std::string archive = files.Write("arc.fxa", FixtureArchive({{"one.txt", "1"}}));
    Drop({archive, first});
    EXPECT_TRUE(Page().IsArchiveMode());
    EXPECT_STREQ(Context().CurrentPath(), archive.c_str());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(DropFiles, FileNoPluginAcceptsIsReportedNotHandedOn) {
    ScopedOpenMarker marker(".twopen");
    std::string text = files.Write("plain.twopen", "text");
    Drop({text});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "未対応のフォーマット");
    EXPECT_EQ(boxes.Boxes()[0].text, "ファイルが開けません");
    // Owned by the main window: nothing behind the box can be used.
    EXPECT_NE(boxes.Boxes()[0].owner, nullptr);
    EXPECT_EQ(boxes.Boxes()[0].owner, Context().OwnerWindow());
    EXPECT_STREQ(Context().CurrentPath(), "");
    Sleep(500);
    EXPECT_FALSE(testing_support::FileExists(text + ".opened"));

    boxes.Clear();
    Drop({files / "missing.fxa"});  // cannot be parsed: nothing shown
    EXPECT_TRUE(boxes.Boxes().empty());
    // The command line, which may name what does not exist, is told so.
    EXPECT_FALSE(Page().OpenPath((files / "missing.fxa").c_str()));
    EXPECT_TRUE(Page().OpenPath(text.c_str()));  // opened, and its failure shown
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(DropFiles, ShortcutsAreFollowedToTheirEnd) {
    std::string folder = files.MakeFolder("folder");
    files.Write("folder\\inside.txt", "i");
    std::string direct = files / "direct.lnk";
    std::string chained = files / "chained.lnk";
    ASSERT_TRUE(MakeShortcut(direct, folder)) << "the shell cannot make shortcuts here";
    ASSERT_TRUE(MakeShortcut(chained, direct));

    Drop({direct});
    // Compared without regard to case, since the path comes back through the shortcut.
    EXPECT_EQ(lstrcmpiA(Context().CurrentPath(), folder.c_str()), 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"inside.txt"}));

    // Without this the path from the first drop would still be there, and the second could pass
    // without opening anything.
    Page().CloseListing();
    Drop({chained});
    EXPECT_EQ(lstrcmpiA(Context().CurrentPath(), folder.c_str()), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(DropFiles, ShortcutLoopStopsAndShowsNothing) {
    std::string folder = files.MakeFolder("folder");
    std::string a = files / "a.lnk";
    std::string b = files / "b.lnk";
    ASSERT_TRUE(MakeShortcut(b, folder)) << "the shell cannot make shortcuts here";
    ASSERT_TRUE(MakeShortcut(a, b));
    Drop({a});  // a -> b -> folder: the chain leads somewhere
    EXPECT_EQ(lstrcmpiA(Context().CurrentPath(), folder.c_str()), 0);

    Page().CloseListing();
    ASSERT_TRUE(MakeShortcut(b, a));  // now a -> b -> a
    Drop({a});
    EXPECT_FALSE(Page().OpenPath(a.c_str()));
    EXPECT_STREQ(Context().CurrentPath(), "");
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
