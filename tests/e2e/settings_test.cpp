// The settings page: what it shows of the stored settings, what it stores
// back at exit, and the plug-in settings dialog it opens.
#include <gtest/gtest.h>

#include <algorithm>

#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"

namespace {

using E2ESettings = ProgramTest;
using e2e::kConfigKey;

TEST_F(E2ESettings, StoredSettingsAppearOnThePageAndAreStoredAgainAtExit) {
    // A folder name whose second byte is a backslash in code page 932 ("表").
    const std::string outPath = "C:\\出力\\表";
    e2e::WriteDword(kConfigKey, "flags", 0xFF);  // the six settings and two bits of nothing
    e2e::WriteDword(kConfigKey, "OutPathType", 2);
    e2e::WriteString(kConfigKey, "OutPath", outPath);
    e2e::WriteDword(kConfigKey, "OutImageType", 2);
    e2e::WriteString(kConfigKey, "SearchPath", "C:\\plugins");
    e2e::WriteDword(kConfigKey, "performanceCount", 7);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));

    for (const auto& box : program::kFlagBoxes) EXPECT_TRUE(e2e::IsChecked(main.Control(box.id))) << box.id;
    EXPECT_FALSE(e2e::IsChecked(main.Control(program::kOutPathDesktop)));
    EXPECT_FALSE(e2e::IsChecked(main.Control(program::kOutPathBesideFile)));
    EXPECT_TRUE(e2e::IsChecked(main.Control(program::kOutPathSpecified)));
    EXPECT_EQ(e2e::TextOf(main.Control(program::kOutPath)), outPath);
    EXPECT_FALSE(e2e::IsChecked(main.Control(program::kOutImageBmp)));
    EXPECT_FALSE(e2e::IsChecked(main.Control(program::kOutImageJpg)));
    EXPECT_TRUE(e2e::IsChecked(main.Control(program::kOutImagePng)));
    EXPECT_FALSE(e2e::IsChecked(main.Control(program::kOutImageNone)));
    EXPECT_EQ(e2e::TextOf(main.Control(program::kSearchPath)), "C:\\plugins");
    EXPECT_EQ(e2e::TextOf(main.Control(program::kPerformanceCount)), "7");

    EXPECT_EQ(EndByCloseBox(), DWORD{program::kCloseBoxCode});
    EXPECT_EQ(e2e::ReadDword(kConfigKey, "flags"), DWORD{0x3F});
    EXPECT_EQ(e2e::ReadDword(kConfigKey, "OutPathType"), DWORD{2});
    EXPECT_EQ(e2e::ReadString(kConfigKey, "OutPath"), outPath);
    EXPECT_EQ(e2e::ReadDword(kConfigKey, "OutImageType"), DWORD{2});
    EXPECT_EQ(e2e::ReadString(kConfigKey, "SearchPath"), "C:\\plugins");
    EXPECT_EQ(e2e::ReadDword(kConfigKey, "performanceCount"), DWORD{7});
}

// The page stores its controls in a fixed order and stops at the count:
// what comes before it (the output folder) is stored, the check boxes after
// it are not.
TEST_F(E2ESettings, AnInvalidMeasurementCountIsStoredAsZeroAndTheCheckBoxesAfterItAreNot) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    ASSERT_TRUE(e2e::SetChecked(main.Control(program::kOutPathBesideFile), true));
    ASSERT_TRUE(e2e::SetTextOf(main.Control(program::kOutPath), "C:\\elsewhere"));
    ASSERT_TRUE(e2e::SetChecked(main.Control(program::kCreateArchiveFolder), false));
    ASSERT_TRUE(e2e::SetChecked(main.Control(program::kExtractImagesOnly), true));
    ASSERT_TRUE(e2e::SetTextOf(main.Control(program::kPerformanceCount), "abc"));

    // The page can be left all the same.
    EXPECT_TRUE(main.SelectPage(program::kListPage));
    EXPECT_TRUE(process.IsRunning());

    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    EXPECT_EQ(e2e::ReadDword(kConfigKey, "performanceCount"), DWORD{0});
    EXPECT_EQ(e2e::ReadDword(kConfigKey, "OutPathType"), DWORD{1});
    EXPECT_EQ(e2e::ReadString(kConfigKey, "OutPath"), "C:\\elsewhere");
    EXPECT_EQ(e2e::ReadDword(kConfigKey, "flags"), DWORD{19});
}

// "詳細設定" opens the codec library's own dialog, modal over the program.
TEST_F(E2ESettings, TheCodecSettingsButtonOpensTheCodecLibrarysDialog) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    ASSERT_TRUE(e2e::Click(main.Control(program::kCodecSettingsButton)));
    HWND dialog = e2e::WaitForDialog(process.Id(), main.Handle(), program::kCodecSettingsCaption);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), main.Handle());
    EXPECT_FALSE(IsWindowEnabled(main.Handle())) << "the dialog is modal";
    SaveScreenshot("codec-settings", dialog);
    ASSERT_TRUE(e2e::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(e2e::WaitUntilGone(dialog));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
