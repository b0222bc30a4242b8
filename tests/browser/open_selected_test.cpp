// OpenSelected: folder rows, file rows and shortcut rows in folder mode;
// entries read to memory, nested archives and copies handed to the system in
// archive mode; and what is reported when an entry cannot be had.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_format.h"
#include "list_page_fixture.h"
#include "plugin_calls.h"
#include "susie_plugin.h"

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
    // The one copy of that name the page has made; empty when there is not
    // exactly one.
    std::string OnlyCopy(const std::string& name) {
        std::vector<std::string> copies = WorkCopiesNamed(name);
        return copies.size() == 1 ? copies[0] : std::string();
    }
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
    EXPECT_EQ(Title(), "Tarnwick - arc.fxa (fx_archive.spi)");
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
    EXPECT_EQ(Title(), "Tarnwick - inner.fxa (fx_archive.spi)");
    EXPECT_EQ(Context().CurrentPath(), OnlyCopy("inner.fxa"));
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
    EXPECT_EQ(Title(), "Tarnwick - 表.fxa (fx_archive.spi)");
    EXPECT_EQ(Column(0), std::vector<std::string>{"ソ.txt"});
    EXPECT_NE(Context().CurrentPath(), outer);
    EXPECT_TRUE(boxes.Boxes().empty());

    PressBackspace();
    EXPECT_STREQ(Context().CurrentPath(), outer.c_str());
}

TEST_F(OpenSelected, NestedArchivesOfOneNameKeepTheirOwnCopies) {
    // outer.fxa holds a.fxa, which holds another a.fxa and a broken one:
    // three entries of one file name, none of whose copies may take the
    // place of another.
    std::string broken = FixtureArchive({});
    broken[6] = 3;  // three entries announced, none there: no table
    const std::string inner = FixtureArchive({{"deep.txt", "d"}});
    const std::string middle = FixtureArchive({{"a.fxa", inner}, {"mid.txt", "m"}, {"bad\\a.fxa", broken}});
    std::string outer = files.Write("outer.fxa", FixtureArchive({{"a.fxa", middle}}));
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
    const std::vector<std::string> middleRows = {"a.fxa", "mid.txt", "a.fxa"};
    const std::vector<std::string> innerRows = {"deep.txt"};

    OpenRow("a.fxa");
    ASSERT_EQ(Column(0), middleRows);
    const std::string middleCopy = Context().CurrentPath();
    SelectOnly(0);
    Page().OpenSelected();
    ASSERT_EQ(Column(0), innerRows);
    EXPECT_EQ(Context().PreviousPath(), middleCopy);
    EXPECT_NE(Context().CurrentPath(), middleCopy);

    // Backspace goes between the two, each read from its own copy.
    for (const auto* rows : {&middleRows, &innerRows, &middleRows}) {
        PressBackspace();
        EXPECT_EQ(Column(0), *rows);
    }
    EXPECT_EQ(Context().CurrentPath(), middleCopy);
    EXPECT_EQ(ReadFile(middleCopy), middle);
    EXPECT_EQ(WorkCopiesNamed("a.fxa").size(), 2u);  // the shown one and the one Backspace returns to

    // The broken one fails (and has no program either): the page still
    // lists the middle archive, from the file that holds it.
    SelectOnly(2);
    Page().OpenSelected();
    ExpectOneBox("ファイル読み込みエラー");
    EXPECT_EQ(Column(0), middleRows);
    EXPECT_EQ(Context().CurrentPath(), middleCopy);
    EXPECT_EQ(ReadFile(middleCopy), middle);
    SelectOnly(0);
    Page().OpenSelected();
    EXPECT_EQ(Column(0), innerRows);

    // A listing elsewhere leaves only the copy Backspace returns to.
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
    std::vector<std::string> kept = WorkCopiesNamed("a.fxa");
    EXPECT_NE(std::find(kept.begin(), kept.end(), Context().PreviousPath()), kept.end());
    EXPECT_FALSE(FileExists(middleCopy));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(OpenSelected, CopiesGoWithThePageAndTheWorkFolderWithTheContext) {
    const std::string inner = FixtureArchive({{"x.txt", "x"}});
    std::string outer =
        files.Write("outer.fxa", FixtureArchive({{"inner.fxa", inner}, {"note.twopen", "for the system"}}));
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
    OpenRow("note.twopen");
    std::string handedOn = OnlyCopy("note.twopen");
    ASSERT_TRUE(WaitForFile(handedOn + ".opened", "for the system"));  // the program's file beside the copy
    OpenRow("inner.fxa");
    ASSERT_FALSE(OnlyCopy("inner.fxa").empty());

    const std::string work = Context().WorkFolder();
    sheet->DestroyWindow();
    Pump();
    EXPECT_FALSE(FileExists(handedOn));
    EXPECT_TRUE(WorkCopiesNamed("inner.fxa").empty());
    sheet.reset();
    context.reset();
    EXPECT_FALSE(FileExists(work));
}

TEST_F(OpenSelected, APluginsOwnFailureIsReportedWhenTheSystemCannotOpenTheFileEither) {
    // The image plug-in accepts the picture and fails on it (broken data);
    // ".twnone" files have no program.
    const std::string cut = FixturePicture(10, 10, false);
    std::string outer = files.Write("outer.fxa", FixtureArchive({{"cut.twnone", cut}, {"junk.twnone", "junk"}}));
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
    OpenRow("cut.twnone");
    ExpectOneBox("データが壊れている");
    OpenRow("junk.twnone");  // no plug-in accepted it
    ExpectOneBox("未対応のフォーマット");

    files.Write("cut.twnone", cut);
    ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);
    OpenRow("cut.twnone");
    ExpectOneBox("データが壊れている");
}

TEST_F(OpenSelected, APathWithoutItsBackslashIsStillSeparatedFromTheName) {
    // The plug-in returns "dir" and "表" (95 5C: its trail byte is no
    // separator) as the entries' paths.
    const std::string inner = FixtureArchive({{"x.txt", "x"}});
    std::string outer = files.Write(
        "outer.fxa", FixtureArchive({{"dir\\a.fxa", inner}, {"表\\b.fxa", inner}}, fixture::kPathWithoutSeparator));
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
    ASSERT_EQ(Column(5), (std::vector<std::string>{"dir", "表"}));

    for (const char* name : {"a.fxa", "b.fxa"}) {
        ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
        OpenRow(name);
        EXPECT_EQ(Title(), std::string("Tarnwick - ") + name + " (fx_archive.spi)");
        EXPECT_EQ(WorkCopiesNamed(name), std::vector<std::string>{Context().CurrentPath()});
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(OpenSelected, WhatAPluginAllocatedBeforeItFailedIsFreed) {
    // Plug-ins that allocate their output and then fail take the place of
    // the fixture plug-ins. They run in this process, so that the test can
    // ask them what is still allocated.
    testing_support::ScopedPluginsInProcess inProcess(true);
    DeleteFileA((plugins / "fx_image.spi").c_str());
    DeleteFileA((plugins / "fx_archive.spi").c_str());
    plugins.AddFixture("fx_image_fails_late.spi");
    plugins.AddFixture("fx_archive_fails_late.spi");
    ASSERT_TRUE(Context().Reload());
    auto liveBlocks = [&](const char* plugin) {
        for (core::PluginEntry& entry : Context().Catalogue()) {
            if (entry.Module().IsLoaded() && entry.Path().find(plugin) != std::string::npos) {
                auto count = reinterpret_cast<int(__stdcall*)()>(
                    reinterpret_cast<void (*)()>(entry.Module().FindExport("FixtureLiveLateFailureBlocks")));
                return count ? count() : -1;
            }
        }
        return -1;
    };

    std::string picture = files.Write("pic.fxi", FixturePicture(2, 2));
    // GetPicture: two blocks, then 4; the stand-in codec library, asked
    // next, shows the picture.
    EXPECT_EQ(Page().OpenArchive(picture.c_str(), 0, nullptr), 0);
    EXPECT_EQ(liveBlocks("fx_image_fails_late"), 0);

    std::string outer = files.Write("outer.fxa", FixtureArchive({{"entry.txt", "e"}}));
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
    OpenRow("entry.txt");  // GetFile: one block, then 3
    ExpectOneBox("データが壊れている");
    EXPECT_EQ(liveBlocks("fx_archive_fails_late"), 0);
}

TEST_F(OpenSelected, EntryNoPluginAcceptsIsCopiedToTheWorkFolderAndHandedOn) {
    std::string outer = files.Write("outer.fxa", FixtureArchive({{"docs\\letter.twopen", "dear reader"},
                                                                 {"orphan.twnone", "nobody"},
                                                                 {"more\\letter.twopen", "second letter"}}));
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);

    SelectOnly(0);
    Page().OpenSelected();
    std::string copy = OnlyCopy("letter.twopen");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy.find(Context().WorkFolder()), 0u);
    EXPECT_TRUE(WaitForFile(copy + ".opened", "dear reader"));
    EXPECT_TRUE(boxes.Boxes().empty());

    // An entry of the same name gets a copy of its own: the program that
    // has the first one keeps what it was given.
    SelectOnly(2);
    Page().OpenSelected();
    std::vector<std::string> copies = WorkCopiesNamed("letter.twopen");
    ASSERT_EQ(copies.size(), 2u);
    std::string second = copies[0] == copy ? copies[1] : copies[0];
    EXPECT_TRUE(WaitForFile(second + ".opened", "second letter"));
    EXPECT_EQ(ReadFile(copy), "dear reader");
    EXPECT_TRUE(boxes.Boxes().empty());

    // No program for it: the copy is made, the system refuses it.
    OpenRow("orphan.twnone");
    ExpectOneBox("未対応のフォーマット");
    EXPECT_EQ(ReadFile(OnlyCopy("orphan.twnone")), "nobody");
    // None changed the listing.
    EXPECT_STREQ(Context().CurrentPath(), outer.c_str());
    EXPECT_EQ(List().GetItemCount(), 3);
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
    EXPECT_TRUE(WorkCopiesNamed("evil.twnone").empty());

    // A path part that climbs does not matter: only the file name is used.
    SelectOnly(4);
    Page().OpenSelected();
    ExpectOneBox("未対応のフォーマット");
    EXPECT_EQ(ReadFile(OnlyCopy("evil.twnone")), "evil");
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
        // The plug-in now returns 10 bytes, or none, where the record says
        // 100: a cut entry is broken data, neither opened nor handed on.
        {"the plug-in returns less than the record says", FixtureArchive({{"entry.twnone", "0123456789"}}),
         "データが壊れている"},
        {"the plug-in returns an empty block", FixtureArchive({{"entry.twnone", ""}}), "データが壊れている"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string outer = files.Write("outer.fxa", listed);
        ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
        files.Write("outer.fxa", c.replacement);
        SelectOnly(0);
        Page().OpenSelected();
        ExpectOneBox(c.caption);
        EXPECT_TRUE(WorkCopiesNamed("entry.twnone").empty());
    }

    // A row whose item data is no index of the table held now opens
    // nothing.
    std::string outer = files.Write("outer.fxa", FixtureArchive({{"first.txt", "1"}, {"entry.twnone", "e"}}));
    ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
    HLOCAL oneRecord = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 2 * sizeof(susie::FileEntryRecord));
    std::memcpy(static_cast<susie::FileEntryRecord*>(oneRecord)->method, "FXSTORE", 7);
    Context().SetEntryTable(oneRecord);
    SelectOnly(1);
    Page().OpenSelected();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(WorkCopiesNamed("entry.twnone").empty());
}

}  // namespace
