// Browsing a folder in the real program: a recent folder lists its files
// and folders with sizes, types and dates, and an empty folder dropped on
// the list lists nothing and still enters the recent folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dropped_files.h"
#include "list_view_remote.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "test_files.h"

namespace {

using E2EBrowseFolder = ProgramTest;
using Rows = std::vector<std::vector<std::string>>;

constexpr DWORD kQuietPeriod = 1000;

// 5 March 2009, 07:04 local time, and the list's text for it.
constexpr SYSTEMTIME kItemTime = {2009, 3, 4, 5, 7, 4, 0, 0};
constexpr char kItemTimeText[] = "2009/03/05/ 7:04";

// Sets the last-write time of a file or folder to kItemTime.
bool SetItemTime(const std::string& path) {
    FILETIME local{}, utc{};
    if (!SystemTimeToFileTime(&kItemTime, &local) || !LocalFileTimeToFileTime(&local, &utc)) return false;
    // A folder opens only with the backup flag.
    HANDLE item = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (item == INVALID_HANDLE_VALUE) return false;
    const bool set = SetFileTime(item, nullptr, nullptr, &utc);
    CloseHandle(item);
    return set;
}

Rows SortedByName(Rows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_F(E2EBrowseFolder, ARecentFolderListsSizesAndDatesAndAnEmptyDroppedFolderEntersTheRecentList) {
    const std::string listed = startFolder.MakeFolder("listed");
    const std::string text = startFolder.Write("listed\\a.txt", std::string(2000, 'a'));
    const std::string big = startFolder.Write("listed\\big.dat", std::string(1572864, 'b'));
    const std::string sub = startFolder.MakeFolder("listed\\sub");
    for (const std::string& item : {text, big, sub}) ASSERT_TRUE(SetItemTime(item)) << item;
    const std::string empty = startFolder.MakeFolder("empty");
    e2e::WriteRecentList(e2e::kRecentFoldersKey, 4, {listed});
    ASSERT_TRUE(Start());
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(list.IsUsable());

    ASSERT_TRUE(main.PostCommand(program::kRecentFolderCommand));
    ASSERT_TRUE(TitleBecomes("Tarnwick - " + listed));
    // Files have a size, folders none; the archive columns stay empty.
    using e2e_files::ShellTypeNameOfPath;
    const Rows expected = {
        {"a.txt", "2 KB", ShellTypeNameOfPath(text), kItemTimeText, "", "", "", "", ""},
        {"big.dat", "1.512 MB", ShellTypeNameOfPath(big), kItemTimeText, "", "", "", "", ""},
        {"sub", "", ShellTypeNameOfPath(sub), kItemTimeText, "", "", "", "", ""},
    };
    EXPECT_EQ(SortedByName(list.Rows()), expected);
    SaveScreenshot("folder-listing");

    {
        e2e::DroppedFiles drop(main.Page(program::kListPage), {empty});
        ASSERT_TRUE(drop.Post());
        ASSERT_TRUE(TitleBecomes("Tarnwick - " + empty));
    }
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));

    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    EXPECT_EQ(e2e::ReadRecentList(e2e::kRecentFoldersKey), (std::vector<std::string>{empty, listed}));
    EXPECT_EQ(e2e::ReadDword(e2e::kRecentFoldersKey, "DocumentCount"), DWORD{4});
}

}  // namespace
