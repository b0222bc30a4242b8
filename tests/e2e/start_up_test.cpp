// Start-up without the codec library: a warning, and the program goes on
// until something needs it, then ends as at any exit. Start-up after a
// crash: the work folder left behind is cleared away, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"

namespace {

using E2EStartUp = ProgramTest;

// The work folders of running copies: "~SPI" folders of the temporary
// folder whose mark exists and cannot be opened.
std::vector<std::string> HeldWorkFolders() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::vector<std::string> held;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((std::string(temp) + "~SPI*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return held;
    do {
        const std::string path = std::string(temp) + found.cFileName;
        const std::string mark = path + "\\" + program::kWorkFolderMark;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !testing_support::FileExists(mark)) continue;
        HANDLE open = CreateFileA(mark.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (open == INVALID_HANDLE_VALUE) {
            held.push_back(path + "\\");
        } else {
            CloseHandle(open);
        }
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return held;
}

// The one work folder that is held now and was not in before.
std::string NewWorkFolder(const std::vector<std::string>& before) {
    std::string folder;
    for (const std::string& path : HeldWorkFolders()) {
        if (std::find(before.begin(), before.end(), path) == before.end()) folder = path;
    }
    return folder;
}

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

// When the codec library is needed and missing, the warning comes again and
// the program ends as at any exit: the settings page stored, the work folder
// removed; but with an exit code that says something went wrong.
TEST_F(E2EStartUp, WithoutTheCodecLibraryWhatNeedsItEndsTheProgramAsAnExitDoes) {
    // With its plug-in host, without the codec library.
    const std::string lonelyCopy = startFolder / "tarnwick.exe";
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), lonelyCopy.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((testing_support::ProgramFolder() + "tarnwick-host.exe").c_str(),
                          (startFolder / "tarnwick-host.exe").c_str(), FALSE));
    const std::vector<std::string> before = HeldWorkFolders();
    ASSERT_TRUE(process.Start(lonelyCopy, startFolder.Path()));
    HWND box = e2e::WaitForDialog(process.Id(), nullptr, "Warning!");
    ASSERT_TRUE(box);
    ASSERT_TRUE(e2e::PressButton(box, IDOK));
    HWND window = process.WaitForMainWindow();
    ASSERT_TRUE(window);
    main = e2e::MainWindow(window);
    const std::string workFolder = NewWorkFolder(before);
    ASSERT_FALSE(workFolder.empty());

    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    ASSERT_TRUE(e2e::SetChecked(main.Control(program::kOutPathBesideFile), true));
    ASSERT_TRUE(e2e::Click(main.Control(program::kCodecSettingsButton)));
    box = e2e::WaitForDialog(process.Id(), nullptr, "Warning!");
    ASSERT_TRUE(box);
    EXPECT_EQ(e2e::MessageBoxText(box), "pixlode.dll is not found.");
    ASSERT_TRUE(e2e::PressButton(box, IDOK));

    EXPECT_EQ(process.WaitForExit(), DWORD{program::kCodecMissingExitCode});
    EXPECT_FALSE(testing_support::FileExists(workFolder));
    EXPECT_EQ(e2e::ReadDword(e2e::kConfigKey, "OutPathType"), DWORD{1});
}

// A copy that crashed leaves its work folder with the copies in it; the
// next start clears it away. Folders of the same names that another
// program made (without the mark) stay as they are.
TEST_F(E2EStartUp, TheNextStartRemovesWhatACrashedCopyLeftInItsWorkFolderAndNothingElse) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string others[] = {std::string(temp) + "~SPIeee3", std::string(temp) + "~SPIeee5"};
    for (const std::string& folder : others) testing_support::RemoveTree(folder);
    const std::vector<std::string> othersFiles = {others[0] + "\\keep.txt", others[0] + "\\sub\\deep.txt",
                                                  others[1] + "\\other.bmp"};
    for (const std::string& folder : {others[0], others[0] + "\\sub", others[1]})
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    for (const std::string& path : othersFiles) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
        CloseHandle(file);
    }

    const std::vector<std::string> before = HeldWorkFolders();
    ASSERT_TRUE(Start());
    ASSERT_EQ(HeldWorkFolders().size(), before.size() + 1);
    const std::string folder = NewWorkFolder(before);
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
    EXPECT_FALSE(testing_support::FileExists(folder)) << "removed with what it held";
    for (const std::string& path : othersFiles) EXPECT_TRUE(testing_support::FileExists(path)) << path;
    for (const std::string& folder : others) testing_support::RemoveTree(folder);
}

}  // namespace
