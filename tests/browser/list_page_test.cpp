// The frame the list page gives the main window: its icons belong to the
// page and go with it.
#include <windows.h>

#include <gtest/gtest.h>

#include "list_page_fixture.h"

namespace {

class ListPage : public browser_testing::ListPageTest {};

bool IsIcon(HICON icon) {
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return false;
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return true;
}

TEST_F(ListPage, TheMainWindowsIconsAreDestroyedWithThePage) {
    auto big = reinterpret_cast<HICON>(sheet->SendMessage(WM_GETICON, ICON_BIG));
    auto small = reinterpret_cast<HICON>(sheet->SendMessage(WM_GETICON, ICON_SMALL));
    ASSERT_TRUE(IsIcon(big));
    ASSERT_TRUE(IsIcon(small));
    EXPECT_NE(big, small);

    sheet->DestroyWindow();
    Pump();
    sheet.reset();
    EXPECT_FALSE(IsIcon(big));
    EXPECT_FALSE(IsIcon(small));
}

}  // namespace
