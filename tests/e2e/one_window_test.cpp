// "一つのウィンドウで開く": with it on, a second start of the program hands its
// paths to the window that runs and ends; a message that does not come from
// a start of the program is not taken. With it off, each start has its own
// window, as without the setting.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_view_remote.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "test_files.h"

namespace {

constexpr int kOneWindowBox = 1052;

using testing_support::Wide;

// The block a second start sends: a header (its size, code page 1200 and
// the number of paths), then each path in UTF-16 with its terminator.
std::vector<BYTE> OpenRequest(const std::wstring& path) {
    const DWORD header[3] = {3 * sizeof(DWORD), 1200, 1};
    std::vector<BYTE> block(reinterpret_cast<const BYTE*>(header), reinterpret_cast<const BYTE*>(header + 3));
    const BYTE* text = reinterpret_cast<const BYTE*>(path.c_str());
    block.insert(block.end(), text, text + (path.size() + 1) * sizeof(wchar_t));
    return block;
}

using E2EOneWindow = ProgramTest;

TEST_F(E2EOneWindow, ASecondStartOpensItsFileInTheRunningWindowAndEnds) {
    testing_support::TempFolder files;
    const std::string first = files.Write("first.zip", e2e_files::SmallZip("one.txt"));
    files.Write("second.zip", e2e_files::SmallZip("two.txt"));
    e2e::WriteDword(e2e::kConfigKey, "oneWindow", 1);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    EXPECT_TRUE(e2e::IsChecked(main.Control(kOneWindowBox)));
    ASSERT_TRUE(main.SelectPage(program::kListPage));

    e2e::ProgramProcess second;
    ASSERT_TRUE(second.Start(ProgramPath(), startFolder.Path(), {Wide(first)}));
    EXPECT_EQ(second.WaitForExit(), DWORD{0});
    EXPECT_TRUE(TitleBecomes("Tarnwick - first.zip (axzip.spi)"));
    // A relative path is the second start's, in its own current folder.
    ASSERT_TRUE(second.Start(ProgramPath(), files.Path(), {L"second.zip"}));
    EXPECT_EQ(second.WaitForExit(), DWORD{0});
    EXPECT_TRUE(TitleBecomes("Tarnwick - second.zip (axzip.spi)"));
    e2e::RemoteListView list(main.Control(program::kList));
    EXPECT_EQ(list.CellText(0, 0), "two.txt");

    // The same block from a window of another program: refused.
    HWND stranger = CreateWindowExA(0, "Static", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(stranger);
    std::vector<BYTE> block = OpenRequest(Wide(first));
    COPYDATASTRUCT data = {0x504F5754, static_cast<DWORD>(block.size()), block.data()};
    LRESULT taken = TRUE;
    ASSERT_TRUE(e2e::SendWithTimeout(main.Handle(), WM_COPYDATA, reinterpret_cast<WPARAM>(stranger),
                                     reinterpret_cast<LPARAM>(&data), &taken));
    EXPECT_EQ(taken, FALSE);
    DestroyWindow(stranger);
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), 500));
    EXPECT_EQ(main.Title(), "Tarnwick - second.zip (axzip.spi)");

    // Turned off on the page, at once: the next start has its own window.
    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    ASSERT_TRUE(e2e::SetChecked(main.Control(kOneWindowBox), false));
    ASSERT_TRUE(second.Start(ProgramPath(), startFolder.Path(), {Wide(first)}));
    HWND own = second.WaitForMainWindow();
    ASSERT_TRUE(own);
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::TextOf(own) == "Tarnwick - first.zip (axzip.spi)"; })) << e2e::TextOf(own);
    EXPECT_TRUE(e2e::MainWindow(own).PostCommand(program::kExitCommand));
    EXPECT_EQ(second.WaitForExit(), DWORD{program::kExitCommand});

    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    EXPECT_EQ(e2e::ReadDword(e2e::kConfigKey, "oneWindow"), DWORD{0});
}

}  // namespace
