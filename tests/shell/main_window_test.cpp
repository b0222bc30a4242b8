// The main window and the thread's message loop: the window is one of the
// loop's filters and idle handlers only while it exists. A move to a
// monitor of another DPI reaches the list page.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "app_module.h"
#include "main_dlg.h"
#include "message_loop.h"
#include "registry_keys.h"
#include "resource.h"
#include "test_support.h"

namespace {

// A first start's state, OLE and the thread's message loop, as the program
// gives the main window.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ASSERT_TRUE(tk::AppModule().AddMessageLoop(&loop));
    }
    void TearDown() override {
        tk::AppModule().RemoveMessageLoop();
        OleUninitialize();
    }
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);  // the quit message too
    }

    testing_support::ScopedRegistryKey maker{TW_REG_MAKER_KEY};
    testing_support::CapturedMessageBoxes boxes;
    testing_support::TempFolder empty;
    testing_support::ScopedCurrentDirectory cd{empty.Path()};
    tk::CMessageLoop loop;
};

TEST_F(MainWindow, LeavesTheMessageLoopWhenItsWindowGoes) {
    shell::CMainDlg main;
    ASSERT_TRUE(main.Create(nullptr));
    main.Exit(ID_APP_EXIT);
    Pump();
    // Whatever the object's own end: the loop no longer calls it.
    EXPECT_FALSE(loop.RemoveMessageFilter(&main));
    EXPECT_FALSE(loop.RemoveIdleHandler(&main));
}

TEST_F(MainWindow, WmDpiChangedReachesTheListsColumns) {
    shell::CMainDlg main;
    ASSERT_TRUE(main.Create(nullptr));
    auto page = reinterpret_cast<HWND>(main.SendMessage(PSM_GETCURRENTPAGEHWND));
    HWND list = GetDlgItem(page, IDC_LIST);
    ASSERT_TRUE(list);
    const LRESULT before = SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0);
    RECT place = {};
    main.GetWindowRect(&place);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    main.SendMessage(WM_DPICHANGED, MAKEWPARAM(dpi * 2, dpi * 2), reinterpret_cast<LPARAM>(&place));
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 2 * before);
    main.Exit(ID_APP_EXIT);
    Pump();
}

}  // namespace
