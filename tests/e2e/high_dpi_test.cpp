// The program at 144 DPI (150 %). Under Wine a program takes its DPI from
// the registry value LogPixels when it starts, and is per-monitor aware
// whatever its manifest says; so the case sets the value, starts the
// program, and puts the value back. The dialogs scale from their templates
// by themselves; what the program sizes in pixels must follow: the list's
// columns, and no text may be cut anywhere. The screenshots are for people
// to look at ("dpi144-...").
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropped_files.h"
#include "list_view_remote.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "test_files.h"
#include "text_fit.h"
#include "zip_writer.h"

namespace {

constexpr UINT kDpi = 144;
constexpr char kDesktopKey[] = "Control Panel\\Desktop";

// LogPixels for the programs started while it lives.
class ScopedLogPixels {
public:
    explicit ScopedLogPixels(DWORD dpi) {
        DWORD size = sizeof saved_;
        had_ = RegGetValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", RRF_RT_REG_DWORD, nullptr, &saved_, &size) ==
               ERROR_SUCCESS;
        RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", REG_DWORD, &dpi, sizeof dpi);
    }
    ~ScopedLogPixels() {
        if (had_) {
            RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", REG_DWORD, &saved_, sizeof saved_);
        } else {
            RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels");
        }
    }

private:
    bool had_ = false;
    DWORD saved_ = 0;
};

using testing_support::Wide;

std::vector<std::string> Overflowing(HWND dialog) {
    HFONT font = testing_support::DialogFont(kDpi);
    std::vector<std::string> found = testing_support::OverflowingTexts(dialog, font, kDpi);
    DeleteObject(font);
    return found;
}

class E2EHighDpi : public ProgramTest {
protected:
    ScopedLogPixels logPixels{kDpi};
};

TEST_F(E2EHighDpi, At144DpiTheWindowsScaleTheColumnsFollowAndNoTextIsCut) {
    testing_support::TempFolder files;
    const std::string archive = files.Write("photos.zip", ziptest::BuildZip({e2e_files::Stored("readme.txt", "a note"),
                                                                          e2e_files::Stored("sub/photo.bmp", "x")}));
    const std::string picture = files.Write("bars.bmp", e2e_files::BmpFile(e2e_files::ColourBars(480, 320)));
    ASSERT_TRUE(StartWith({Wide(archive)}));
    ASSERT_TRUE(TitleBecomes("Tarnwick - photos.zip (axzip.spi)"));
    EXPECT_EQ(e2e::WindowDpiInItsProcess(process.Handle(), main.Handle()), kDpi);

    // The columns' widths of 96 DPI, half as wide again.
    HWND list = main.Control(program::kList);
    const int widthsAt96[] = {260, 86, 86, 130, 86, 260, 65, 78, 78};
    for (int column = 0; column < 9; ++column) {
        LRESULT width = 0;
        ASSERT_TRUE(e2e::SendWithTimeout(list, LVM_GETCOLUMNWIDTH, column, 0, &width));
        EXPECT_EQ(width, MulDiv(widthsAt96[column], kDpi, 96)) << "column " << column;
    }
    // The window as a whole is the 96 DPI one's size, half as large again.
    RECT frame{};
    GetWindowRect(main.Handle(), &frame);
    EXPECT_GT(frame.right - frame.left, 1000);
    SaveScreenshot("dpi144-main");

    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    EXPECT_EQ(Overflowing(main.ActivePage()), std::vector<std::string>{});
    SaveScreenshot("dpi144-settings");

    ASSERT_TRUE(e2e::Click(main.Control(program::kPluginSettingsButton)));
    HWND dialog = e2e::WaitForDialog(process.Id(), main.Handle(), program::kPluginSettingsCaption);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(e2e::WindowDpiInItsProcess(process.Handle(), dialog), kDpi);
    EXPECT_EQ(Overflowing(dialog), std::vector<std::string>{});
    SaveScreenshot("dpi144-plugin-dialog", dialog);
    ASSERT_TRUE(e2e::PressButton(dialog, IDOK));
    ASSERT_TRUE(e2e::WaitUntilGone(dialog));

    // A picture is shown 1:1 in the screen's pixels, not stretched.
    ASSERT_TRUE(main.SelectPage(program::kListPage));
    e2e::DroppedFiles drop(main.Page(program::kListPage), {picture});
    ASSERT_TRUE(drop.Post());
    std::vector<HWND> views;
    ASSERT_TRUE(e2e::WaitUntil([&] {
        views = e2e::VisibleWindowsOfClass(process.Id(), program::kImageViewClass);
        return views.size() == 1 && e2e::TextOf(views[0]) == "bars.bmp (480x320x24 bit, pixlode.dll)";
    }));
    RECT client{};
    ASSERT_TRUE(GetClientRect(views[0], &client));
    EXPECT_EQ(client.right, 480);
    EXPECT_EQ(client.bottom, 320);
    SaveScreenshot("dpi144-image-view", views[0]);

    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
