// The frame the list page gives the main window: its icons belong to the
// page and go with it, and they, the columns and the rows' icons follow the
// window to a monitor of another DPI.
#include <windows.h>
#include <commctrl.h>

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

int IconWidth(HICON icon) {
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP shape = {};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof shape, &shape);
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return shape.bmWidth;
}

TEST_F(ListPage, AMoveToAMonitorOfTwiceTheDpiDoublesTheColumnsAndTakesLargerIcons) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(List().GetColumnWidth(0), MulDiv(260, dpi, 96));
    List().SetColumnWidth(1, 100);  // as the user left it
    auto oldBig = reinterpret_cast<HICON>(sheet->SendMessage(WM_GETICON, ICON_BIG));

    Page().FollowDpi(static_cast<UINT>(dpi * 2));
    EXPECT_EQ(List().GetColumnWidth(0), 2 * MulDiv(260, dpi, 96));
    EXPECT_EQ(List().GetColumnWidth(1), 200);
    EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(sheet->SendMessage(WM_GETICON, ICON_BIG))),
              2 * GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(sheet->SendMessage(WM_GETICON, ICON_SMALL))),
              2 * GetSystemMetrics(SM_CXSMICON));
    EXPECT_FALSE(IsIcon(oldBig)) << "the icons replaced are destroyed";
    // The shell's list of twice the small size is its large one.
    int cx = 0, cy = 0;
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(List().SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL)), &cx, &cy);
    EXPECT_EQ(cx, GetSystemMetrics(SM_CXICON));

    Page().FollowDpi(static_cast<UINT>(dpi));
    EXPECT_EQ(List().GetColumnWidth(0), MulDiv(260, dpi, 96));
    EXPECT_EQ(List().GetColumnWidth(1), 100);
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(List().SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL)), &cx, &cy);
    EXPECT_EQ(cx, GetSystemMetrics(SM_CXSMICON));
}

}  // namespace
