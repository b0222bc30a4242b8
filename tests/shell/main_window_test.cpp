// The main window and the thread's message loop: the window is one of the
// loop's filters and idle handlers only while it exists.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "app_module.h"
#include "main_dlg.h"
#include "message_loop.h"
#include "registry_keys.h"
#include "resource.h"
#include "test_support.h"

namespace {

TEST(MainWindow, LeavesTheMessageLoopWhenItsWindowGoes) {
    testing_support::ScopedRegistryKey maker{TW_REG_MAKER_KEY};
    testing_support::CapturedMessageBoxes boxes;
    testing_support::TempFolder empty;
    testing_support::ScopedCurrentDirectory cd{empty.Path()};
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    tk::CMessageLoop loop;
    ASSERT_TRUE(tk::AppModule().AddMessageLoop(&loop));
    {
        shell::CMainDlg main;
        ASSERT_TRUE(main.Create(nullptr));
        main.Exit(ID_APP_EXIT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);  // the quit message too
        // Whatever the object's own end: the loop no longer calls it.
        EXPECT_FALSE(loop.RemoveMessageFilter(&main));
        EXPECT_FALSE(loop.RemoveIdleHandler(&main));
    }
    tk::AppModule().RemoveMessageLoop();
    OleUninitialize();
}

}  // namespace
