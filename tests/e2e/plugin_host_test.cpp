// Plug-ins run in the host process beside the program: a plug-in's own
// dialog comes from there, owned by the program's window, and the program
// stays usable while and after it shows.
#include <gtest/gtest.h>

#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "remote_windows.h"

namespace {

using E2EPluginHost = ProgramTest;

struct Search {
    DWORD programId;
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindHostDialog(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->programId && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search->owner) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForHostDialog(DWORD programId, HWND owner) {
    for (int i = 0; i < 100; ++i) {
        Search search = {programId, owner, nullptr};
        EnumWindows(FindHostDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(100);
    }
    return nullptr;
}

TEST_F(E2EPluginHost, APluginsSettingsDialogComesFromTheHostOwnedByTheProgramsDialog) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    ASSERT_TRUE(e2e::Click(main.Control(program::kPluginSettingsButton)));
    HWND dialog = e2e::WaitForDialog(process.Id(), main.Handle(), program::kPluginSettingsCaption);
    ASSERT_TRUE(dialog);

    // The codec library is the list's last plug-in, and has a settings dialog.
    HWND list = GetDlgItem(dialog, program::kPluginList);
    LRESULT last = SendMessageA(list, LB_GETCOUNT, 0, 0) - 1;
    ASSERT_GE(last, 0);
    SendMessageA(list, LB_SETCURSEL, last, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(program::kPluginList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(program::kPluginSettingsButton, BN_CLICKED), 0);

    HWND settings = WaitForHostDialog(process.Id(), dialog);
    ASSERT_TRUE(settings) << "no dialog of another process owned by the plug-in settings dialog";
    EXPECT_FALSE(IsWindowEnabled(dialog)) << "the plug-in's dialog is modal over ours";
    SaveScreenshot("plugin-dialog-from-host", settings);

    ASSERT_TRUE(e2e::PressButton(settings, IDCANCEL));
    EXPECT_TRUE(e2e::WaitUntilGone(settings));
    for (int i = 0; i < 50 && !IsWindowEnabled(dialog); ++i) Sleep(100);
    EXPECT_TRUE(IsWindowEnabled(dialog));
    ASSERT_TRUE(e2e::PressButton(dialog, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(dialog));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
