// Start-up without the codec library: a warning, and the program goes on;
// start-up after a crash: the work folder left behind is cleared away.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"

namespace {

using E2EStartUp = ProgramTest;

TEST_F(E2EStartUp, WithoutTheCodecLibraryTheProgramWarnsAndGoesOn) {
    // A copy of the program with only its plug-in host in a folder: no
    // pixlode.dll beside it, in its current directory or in the system's
    // folders.
    const std::string lonelyCopy = startFolder / "tarnwick.exe";
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), lonelyCopy.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((testing_support::ProgramFolder() + "tarnwick-host.exe").c_str(),
                          (startFolder / "tarnwick-host.exe").c_str(), FALSE));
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

namespace {

// The work folders of running copies: "~SPI" folders of the temporary
// folder whose lock file, beside them, exists.
std::vector<std::string> HeldWorkFolders() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::vector<std::string> held;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((std::string(temp) + "~SPI*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return held;
    do {
        const std::string path = std::string(temp) + found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && testing_support::FileExists(path + ".lock"))
            held.push_back(path + "\\");
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return held;
}

// A copy that crashed leaves its work folder with the copies in it; the
// next start clears it away.
TEST_F(E2EStartUp, TheNextStartRemovesWhatACrashedCopyLeftInItsWorkFolder) {
    const std::vector<std::string> before = HeldWorkFolders();
    ASSERT_TRUE(Start());
    std::vector<std::string> held = HeldWorkFolders();
    ASSERT_EQ(held.size(), before.size() + 1);
    std::string folder;
    for (const std::string& path : held) {
        if (std::find(before.begin(), before.end(), path) == before.end()) folder = path;
    }
    const std::string copy = folder + "entry.png";
    HANDLE file = CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    process.Terminate();
    ASSERT_FALSE(process.IsRunning());
    EXPECT_TRUE(testing_support::FileExists(copy)) << "the crash left the copy behind";

    ASSERT_TRUE(Start());
    EXPECT_FALSE(testing_support::FileExists(copy));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    EXPECT_FALSE(testing_support::FileExists(folder + "entry.png"));
}

}  // namespace
