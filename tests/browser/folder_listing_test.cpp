// OpenFolder: rows, cells, mode, location, title and the recent folders.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_page_fixture.h"
#include "registry_keys.h"

using testing_support::GetRegistryString;

namespace {

// Opens real folders through the list page and compares the rows with the state that must change
// along with them: mode, current path, title and recent folders. Files are made under the
// fixture's folder before the opening that is to list them, and the cells are read back from the
// list control. Where the outcome is the shell's to decide, as with find data or ghosting, the
// test puts the same question to the shell itself and skips or sets its expectation by the answer.
class FolderListing : public browser_testing::ListPageTest {};

// A file's last-write time set from local calendar fields.
void SetLocalWriteTime(const std::string& path, WORD year, WORD month, WORD day, WORD hour, WORD minute) {
    SYSTEMTIME local = {};
    local.wYear = year, local.wMonth = month, local.wDay = day, local.wHour = hour, local.wMinute = minute;
    FILETIME localTime, utc;
    SystemTimeToFileTime(&local, &localTime);
    // File times are kept in UTC. This call applies the offset in force now, not that of the given
    // date, so the cell shows the same hour only when it is converted back in the same way.
    LocalFileTimeToFileTime(&localTime, &utc);
    // FILE_WRITE_ATTRIBUTES is all that SetFileTime needs, and the backup flag lets CreateFile
    // open a folder as well as a file.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    SetFileTime(file, nullptr, nullptr, &utc);
    CloseHandle(file);
}

TEST_F(FolderListing, ListsItemsWithSizesTypesAndDates) {
    std::string big = files.Write("b.txt", std::string(1048576 + 512 * 1024, 'x'));
    std::string small = files.Write("a.txt", std::string(1025, 'x'));
    std::string sub = files.MakeFolder("sub");
    SetLocalWriteTime(small, 2009, 3, 5, 7, 4);

    ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);
    // Sorted by the shell: the folder before the files, then by name.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"sub", "a.txt", "b.txt"}));
    // The digits after the point are the rest in the next smaller unit, not a decimal fraction:
    // 1,572,864 bytes are 1 MB and 512 KB, hence 1.512 and not 1.5.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"", "2 KB", "1.512 MB"}));
    // The hour is padded with a space, not a zero, and a slash follows the day too.
    EXPECT_EQ(List().GetItemText(1, 3), "2009/03/05/ 7:04");
    EXPECT_FALSE(List().GetItemText(0, 3).empty());  // folders have a date but no size
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(List().GetItemText(row, 2).empty()) << row;  // the shell's type name
        for (int column = 4; column <= 8; ++column) EXPECT_EQ(List().GetItemText(row, column), "") << column;
    }

    EXPECT_FALSE(Page().IsArchiveMode());
    EXPECT_STREQ(Context().CurrentPath(), files.Path().c_str());
    EXPECT_EQ(Title(), "Tarnwick - " + files.Path());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FolderListing, FileLargerThan4GiBShowsGigabytesFromBothHalves) {
    // 5,000,000,000 bytes, set as the file's end without writing them: the
    // test prefix's disk keeps such a file sparse.
    std::string path = files / "huge.bin";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = 5000000000LL;
    bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    if (!sized) GTEST_SKIP() << "no room for a file of 5,000,000,000 bytes";
    // The size comes from the find data the shell keeps in the item's
    // identifier list; Wine's keeps only its low 32 bits.
    WIN32_FIND_DATAA found = {};
    IShellFolder* desktop = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetDesktopFolder(&desktop)));
    // Widens byte by byte, which is right only for a path in ASCII.
    std::wstring wide(path.begin(), path.end());
    ITEMIDLIST* id = nullptr;
    if (SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, &id, nullptr))) {
        IShellFolder* parent = nullptr;
        const ITEMIDLIST* child = nullptr;
        // The child points into the list that id owns, so id may be freed only after the find data
        // has been read. The parent is a reference of its own and is released separately.
        if (SUCCEEDED(SHBindToParent(id, IID_IShellFolder, reinterpret_cast<void**>(&parent), &child))) {
            SHGetDataFromIDListA(parent, child, SHGDFIL_FINDDATA, &found, sizeof found);
            parent->Release();
        }
        CoTaskMemFree(id);
    }
    desktop->Release();
    // The size is 1 * 2^32 + 705,032,704, so complete find data has a high half of 1. A failed
    // step above leaves the zeroed structure as it was and ends in this skip too.
    if (found.nFileSizeHigh == 0) GTEST_SKIP() << "this shell's find data holds only the low 32 bits of a size";

    ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);
    // 4 GB come from the high half, and the low half's 705,032,704 bytes are 672 whole MB. The low
    // half alone would look like a file of 672 MB.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"4.672 GB"}));
    DeleteFileA(path.c_str());
}

TEST_F(FolderListing, EmptyFolderStillSwitchesModeLocationTitleAndRecentList) {
    std::string empty = files.MakeFolder("empty");
    // Archive mode, with a row that holds a record index, not an
    // identifier list: deleting it must not free anything.
    Context().SetEntryTable(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 428));
    List().InsertItem(0, "entry", -1, 3);
    // Stands for the place left behind, which PreviousPath must give after the opening.
    Context().SetCurrentPath("C:\\before.fxa");

    // No row is added here, so the mode, path and title must change through the opening itself and
    // not as a result of filling the list.
    ASSERT_EQ(Page().OpenFolder(empty.c_str()), 0);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_FALSE(Page().IsArchiveMode());
    EXPECT_STREQ(Context().CurrentPath(), empty.c_str());
    EXPECT_EQ(Context().PreviousPath(), "C:\\before.fxa");
    EXPECT_EQ(Title(), "Tarnwick - " + empty);
    ASSERT_FALSE(Context().RecentFolders().Entries().empty());
    EXPECT_EQ(Context().RecentFolders().Entries().back(), empty);
    std::string stored;
    // Read while the page is still open: the recent folders are already stored once OpenFolder
    // returns.
    ASSERT_TRUE(GetRegistryString(TW_REG_APP_KEY "\\RecentFolderList", "Document1", stored));
    EXPECT_EQ(stored, empty);
}

TEST_F(FolderListing, FailuresLeaveThePreviousListing) {
    std::string file = files.Write("plain.txt", "text");
    ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);

    struct Case {
        std::string path;
        int result;
    };
    const Case cases[] = {
        {files / "missing", 6},  // cannot be parsed
        {file, 5},               // parsed, but no folder to bind
    };
    for (const Case& c : cases) {
        // Both failures must be found before the old listing is given up, so rows, path and title
        // are compared after each one.
        EXPECT_EQ(Page().OpenFolder(c.path.c_str()), c.result) << c.path;
        EXPECT_EQ(Column(0), (std::vector<std::string>{"plain.txt"})) << c.path;
        EXPECT_STREQ(Context().CurrentPath(), files.Path().c_str()) << c.path;
        EXPECT_EQ(Title(), "Tarnwick - " + files.Path()) << c.path;
    }
    // The one entry is from the successful opening; a failed one must not add its path.
    EXPECT_EQ(Context().RecentFolders().Entries().size(), 1u);
    EXPECT_TRUE(boxes.Boxes().empty());  // OpenFolder shows nothing itself
}

TEST_F(FolderListing, HiddenFileIsListedAndGhostedWhenTheShellSaysSo) {
    std::string hidden = files.Write("hidden.txt", "h");
    files.Write("shown.txt", "s");
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);

    ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);
    int row = FindRow("hidden.txt");
    ASSERT_GE(row, 0);
    int shown = FindRow("shown.txt");
    ASSERT_GE(shown, 0);
    // The plain file is the counterpart: it must show neither the ghosted look nor an overlay.
    EXPECT_EQ(List().GetItemState(shown, LVIS_CUT | LVIS_OVERLAYMASK), 0u);

    // Whether a hidden file counts as ghosted is the shell's to say.
    IShellFolder* desktop = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetDesktopFolder(&desktop)));
    std::wstring wide(hidden.begin(), hidden.end());
    ITEMIDLIST* id = nullptr;
    // Goes in as the attribute asked for and comes back set only if the item has it.
    SFGAOF attributes = SFGAO_GHOSTED;
    ASSERT_TRUE(SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, &id, &attributes)));
    CoTaskMemFree(id);
    desktop->Release();
    UINT expected = (attributes & SFGAO_GHOSTED) ? LVIS_CUT : 0;
    EXPECT_EQ(List().GetItemState(row, LVIS_CUT), expected);
    if (!expected) GTEST_LOG_(INFO) << "this shell does not report hidden files as ghosted";
}

TEST_F(FolderListing, PathEndingInABackslashIsListedAndKeptAsGiven) {
    files.Write("one.txt", "1");
    std::string path = files.Path() + "\\";
    ASSERT_EQ(Page().OpenFolder(path.c_str()), 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"one.txt"}));
    EXPECT_STREQ(Context().CurrentPath(), path.c_str());
    EXPECT_EQ(Title(), "Tarnwick - " + path);

    // In a drive root the backslash is part of the path itself: C: alone would mean the current
    // folder of that drive.
    ASSERT_EQ(Page().OpenFolder("C:\\"), 0);  // a drive root
    EXPECT_GE(FindRow("windows"), 0);
    EXPECT_EQ(Title(), "Tarnwick - C:\\");
}

TEST_F(FolderListing, ShellFolderByParsingNameIsTitledByItsDisplayName) {
    // The shell's computer folder has no file system path, so the path and the recent folders must
    // keep this name while the title shows a readable one.
    const char computer[] = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
    ASSERT_EQ(Page().OpenFolder(computer), 0);
    EXPECT_STREQ(Context().CurrentPath(), computer);
    EXPECT_EQ(Context().RecentFolders().Entries().back(), computer);
    EXPECT_NE(Title().find("Tarnwick - "), std::string::npos);
    EXPECT_EQ(Title().find("::{"), std::string::npos);  // the display name, not the parsing name
    int drive = FindRow("");
    // How a drive is labelled is up to the shell, so its row is found by the C: somewhere in the
    // text.
    for (int i = 0, n = List().GetItemCount(); i < n && drive < 0; ++i) {
        if (List().GetItemText(i, 0).find("C:") != std::string::npos) drive = i;
    }
    ASSERT_GE(drive, 0);
    EXPECT_EQ(List().GetItemText(drive, 1), "");  // drives have no find data
    EXPECT_EQ(List().GetItemText(drive, 3), "");
}

TEST_F(FolderListing, BackspaceGoesBackAcrossFolderArchiveFolder) {
    files.Write("inside.txt", "i");
    std::string archive = files.Write("b.fxa", FixtureArchive({{"one.txt", "1"}, {"two.txt", "22"}}));

    PressBackspace();  // nothing opened before: nothing happens
    EXPECT_EQ(List().GetItemCount(), 0);

    ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);
    ASSERT_EQ(Page().OpenArchive(archive.c_str(), 0, nullptr), 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"one.txt", "two.txt"}));

    PressBackspace();
    EXPECT_FALSE(Page().IsArchiveMode());
    EXPECT_STREQ(Context().CurrentPath(), files.Path().c_str());
    EXPECT_EQ(Column(0), (std::vector<std::string>{"b.fxa", "inside.txt"}));

    // Going back makes the place just left the previous one. The first press went from the archive
    // to the folder, so the second returns to the archive instead of going further back.
    PressBackspace();
    EXPECT_TRUE(Page().IsArchiveMode());
    EXPECT_STREQ(Context().CurrentPath(), archive.c_str());
    EXPECT_EQ(Column(0), (std::vector<std::string>{"one.txt", "two.txt"}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
