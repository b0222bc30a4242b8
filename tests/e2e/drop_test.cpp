// Files dropped on the list page of the real program: a text file that no
// plug-in reads is reported, and of several dropped files only the first
// is opened. The drops come from this process, as the shell's would come
// from the file manager (see dropped_files.h).
#include <gtest/gtest.h>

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

using E2EDrop = ProgramTest;

constexpr DWORD kQuietPeriod = 1000;

TEST_F(E2EDrop, ADroppedTextFileIsUnsupportedAndOfSeveralFilesTheFirstOpens) {
    const std::string text = startFolder.Write("note.txt", "no plug-in reads this");
    const std::string archive = startFolder.Write("first.zip", e2e_files::SmallZip());
    const std::string other = startFolder.Write("second.zip", e2e_files::SmallZip("other.txt"));
    ASSERT_TRUE(Start());
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(list.IsUsable());
    const HWND page = main.Page(program::kListPage);
    ASSERT_TRUE(GetWindowLongA(page, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

    {
        e2e::DroppedFiles drop(page, {text});
        ASSERT_TRUE(drop.Post());
        HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), "未対応のフォーマット");
        ASSERT_TRUE(box);
        EXPECT_EQ(e2e::MessageBoxText(box), "ファイルが開けません");
        EXPECT_EQ(GetWindow(box, GW_OWNER), main.Handle());
        SaveScreenshot("result-box", box);
        ASSERT_TRUE(e2e::PressButton(box, IDOK));
        EXPECT_TRUE(e2e::WaitUntilGone(box));
    }
    EXPECT_EQ(main.Title(), "Tarnwick");
    EXPECT_EQ(list.RowCount(), 0);

    {
        e2e::DroppedFiles drop(page, {archive, other});
        ASSERT_TRUE(drop.Post());
        ASSERT_TRUE(TitleBecomes("Tarnwick - first.zip (axzip.spi)"));
    }
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.CellText(0, 0), "note.txt");
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));

    // The program took the foreign drop handles and finished them, and goes
    // on to end as usual.
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    EXPECT_EQ(e2e::ReadRecentList(e2e::kRecentFilesKey), std::vector<std::string>{archive});
}

}  // namespace
