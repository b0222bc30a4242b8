// The main window from start to end: its title, the list's columns, the
// keyboard and menu commands, the close box and the exit command, and the
// command that clears the registry. Each case leaves its screenshots.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "list_view_remote.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"

namespace {

using E2EMainWindow = ProgramTest;

const std::vector<std::string> kColumnHeadings = {"ファイル名", "サイズ",   "種類",       "更新日時", "格納サイズ",
                                                  "パス",       "圧縮タイプ", "位置", "CRC"};

// Long enough for a command's dialog or message box to have shown up.
constexpr DWORD kQuietPeriod = 1000;

std::string DesktopFolder() {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

TEST_F(E2EMainWindow, FirstStartShowsTheEmptyListAndTheCloseBoxEndsWith61536) {
    ASSERT_FALSE(e2e::KeyExists(e2e::kConfigKey));
    ASSERT_TRUE(Start());

    EXPECT_EQ(main.Title(), "Tarnwick");
    EXPECT_EQ(main.ActivePageIndex(), program::kListPage);
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(list.IsUsable());
    EXPECT_EQ(list.ColumnHeadings(), kColumnHeadings);
    EXPECT_EQ(list.RowCount(), 0);
    SaveScreenshot("main-list");

    // Select all with nothing to select: no message, no failure.
    ASSERT_TRUE(e2e::PressKeys(main.Handle(), {VK_CONTROL, 'A'}));
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));
    EXPECT_TRUE(process.IsRunning());
    EXPECT_EQ(list.RowCount(), 0);

    EXPECT_EQ(EndByCloseBox(), DWORD{program::kCloseBoxCode});
    // The settings page was never shown: what a first run stores is the
    // defaults.
    EXPECT_EQ(e2e::ReadDword(e2e::kConfigKey, "flags"), DWORD{19});
    EXPECT_EQ(e2e::ReadDword(e2e::kConfigKey, "performanceCount"), DWORD{100});
    EXPECT_EQ(e2e::ReadDword(e2e::kConfigKey, "OutPathType"), DWORD{0});
    EXPECT_EQ(e2e::ReadDword(e2e::kConfigKey, "OutImageType"), DWORD{0});
    EXPECT_EQ(e2e::ReadString(e2e::kConfigKey, "OutPath"), "");
    EXPECT_EQ(e2e::ReadString(e2e::kConfigKey, "SearchPath"), "");
}

// Ctrl+A reaches the list page through the program's accelerator table;
// the extract command from the menu goes to the active page, so with the
// settings page active it does nothing, even with rows selected.
TEST_F(E2EMainWindow, CtrlASelectsEveryRowAndExtractWaitsForTheListPage) {
    const std::string listed = startFolder.MakeFolder("listed");
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) startFolder.Write("listed\\" + std::string(name), "x");
    // Opened as the newest recent folder, which needs no folder browser.
    e2e::WriteDword(e2e::kRecentFoldersKey, "DocumentCount", 4);
    e2e::WriteString(e2e::kRecentFoldersKey, "Document1", listed);
    ASSERT_TRUE(Start());
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(list.IsUsable());

    ASSERT_TRUE(main.PostCommand(program::kRecentFolderCommand));
    ASSERT_TRUE(e2e::WaitUntil([&] { return list.RowCount() == 3; })) << list.RowCount() << " rows";
    EXPECT_EQ(main.Title(), "Tarnwick - " + listed);
    std::vector<std::string> names;
    for (int row = 0; row < 3; ++row) names.push_back(list.CellText(row, 0));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "three.txt", "two.txt"}));
    EXPECT_EQ(list.CellText(0, 1), "1 KB");
    EXPECT_TRUE(list.SelectedRows().empty());

    ASSERT_TRUE(e2e::PressKeys(main.Handle(), {VK_CONTROL, 'A'}));
    EXPECT_TRUE(e2e::WaitUntil([&] { return list.SelectedRows().size() == 3; }))
        << list.SelectedRows().size() << " rows selected";
    SaveScreenshot("main-list-selected");

    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    SaveScreenshot("main-settings");  // as a first start shows it
    ASSERT_TRUE(main.PostCommand(program::kExtractCommand));
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));
    EXPECT_TRUE(process.IsRunning());
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    // Nor was anything written to the output folder, the desktop by default.
    const std::string desktop = DesktopFolder();
    EXPECT_FALSE(testing_support::FileExists(desktop + "\\one.txt"));
    EXPECT_FALSE(testing_support::FileExists(desktop + "\\listed"));
}

TEST_F(E2EMainWindow, ClearingTheRegistryLeavesNoSettingsAtExit) {
    e2e::WriteDword(e2e::kConfigKey, "flags", 0x3F);
    ASSERT_TRUE(Start());

    ASSERT_TRUE(main.PostCommand(program::kClearRegistryCommand));
    HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), "レジストリのクリア");
    ASSERT_TRUE(box);
    EXPECT_EQ(e2e::MessageBoxText(box), "アンインストールする場合は、このまま速やかに終了して下さい");
    EXPECT_EQ(GetWindow(box, GW_OWNER), main.Handle());
    EXPECT_FALSE(e2e::KeyExists(e2e::kMakerKey));
    SaveScreenshot("clear-registry", box);
    ASSERT_TRUE(e2e::PressButton(box, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(box));

    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    EXPECT_FALSE(e2e::KeyExists(e2e::kConfigKey));
    EXPECT_FALSE(e2e::KeyExists(e2e::kProgramKey));
}

// The About box reads the version resource of the program's own file.
TEST_F(E2EMainWindow, TheAboutBoxShowsTheProgramsVersionAndCopyright) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(main.PostCommand(program::kAboutCommand));
    HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), "About");
    ASSERT_TRUE(box);
    EXPECT_EQ(GetWindow(box, GW_OWNER), main.Handle());
    const std::string text = e2e::TextOf(GetDlgItem(box, program::kAboutText));
    EXPECT_EQ(text.rfind("Tarnwick  ver. ", 0), 0u) << text;
    EXPECT_NE(text.find("\n\nCopyright (C) "), std::string::npos) << text;
    SaveScreenshot("about", box);
    ASSERT_TRUE(e2e::PressButton(box, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(box));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
