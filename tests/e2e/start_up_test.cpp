// Start-up without the codec library: a warning, and the program goes on.
#include <gtest/gtest.h>

#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"

namespace {

using E2EStartUp = ProgramTest;

TEST_F(E2EStartUp, WithoutTheCodecLibraryTheProgramWarnsAndGoesOn) {
    // A copy of the program alone in a folder: no pixlode.dll beside it, in
    // its current directory or in the system's folders.
    const std::string lonelyCopy = startFolder / "tarnwick.exe";
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), lonelyCopy.c_str(), FALSE));
    ASSERT_TRUE(process.Start(lonelyCopy, startFolder.Path()));

    HWND box = e2e::WaitForDialog(process.Id(), nullptr, "Warning!");
    ASSERT_TRUE(box);
    EXPECT_EQ(e2e::MessageBoxText(box), "pixlode.dll is not found.");
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    ASSERT_TRUE(e2e::PressButton(box, IDOK));

    HWND window = process.WaitForMainWindow();
    ASSERT_TRUE(window);
    main = e2e::MainWindow(window);
    EXPECT_EQ(main.Title(), "Tarnwick");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
