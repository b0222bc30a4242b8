// A result box of the real program is owned by the main window: while it
// reports, the list behind it takes no double click.
#include <gtest/gtest.h>

#include <string>

#include "list_view_remote.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "test_files.h"

namespace {

using E2EResultBox = ProgramTest;

// Long enough for a double click to have opened the archive it hit.
constexpr DWORD kQuietPeriod = 1000;

TEST_F(E2EResultBox, WhileAResultBoxShowsTheListBehindItTakesNoDoubleClick) {
    ziptest::ZipEntry broken = e2e_files::Stored("broken.txt", "its bytes do not match its CRC");
    broken.crc = 0x12345678;
    const std::string archive = startFolder.Write(
        "outer.zip", ziptest::BuildZip({broken, e2e_files::Stored("inner.zip", e2e_files::SmallZip())}));
    e2e::WriteRecentList(e2e::kRecentFilesKey, 8, {archive});
    ASSERT_TRUE(Start());
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(list.IsUsable());
    ASSERT_TRUE(main.PostCommand(program::kRecentFileCommand));
    ASSERT_TRUE(TitleBecomes("Tarnwick - outer.zip (axzip.spi)"));

    ASSERT_TRUE(list.SelectOnly(0));
    ASSERT_TRUE(PostMessageA(main.Page(program::kListPage), WM_COMMAND, MAKEWPARAM(program::kOpenEntryCommand, 0), 0));
    HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), "データが壊れている");
    ASSERT_TRUE(box);
    EXPECT_EQ(GetWindow(box, GW_OWNER), main.Handle());
    EXPECT_FALSE(IsWindowEnabled(main.Handle())) << "the box is modal";

    // The box is moved off the list, so that the double click lands on the
    // row of the archive inside, as a person's would beside the box.
    RECT mainRect{};
    ASSERT_TRUE(GetWindowRect(main.Handle(), &mainRect));
    ASSERT_TRUE(SetWindowPos(box, nullptr, mainRect.right + 10, mainRect.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    const RECT row = list.RowRect(1);
    ASSERT_GT(row.bottom, row.top);
    POINT point{row.left + 40, (row.top + row.bottom) / 2};
    ASSERT_TRUE(ClientToScreen(main.Control(program::kList), &point));
    RECT boxRect{};
    ASSERT_TRUE(GetWindowRect(box, &boxRect));
    ASSERT_FALSE(PtInRect(&boxRect, point));
    ASSERT_TRUE(e2e::DoubleClickAt(point));
    Sleep(kQuietPeriod);
    EXPECT_EQ(main.Title(), "Tarnwick - outer.zip (axzip.spi)");

    ASSERT_TRUE(e2e::PressButton(box, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(box));
    EXPECT_TRUE(e2e::WaitUntil([&] { return IsWindowEnabled(main.Handle()) != FALSE; }));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
