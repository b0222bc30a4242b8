// CWindow's centring: over a visible owner, else over the work area, and
// always inside the work area.
#include <windows.h>

#include <gtest/gtest.h>

#include "window.h"

namespace {

// For a WS_POPUP window the parent argument names the owner. Without WS_VISIBLE the window starts
// hidden, so a test decides when an owner counts as visible.
HWND Popup(HWND owner, int x, int y, int width, int height) {
    return CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_CAPTION, x, y, width, height, owner,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

RECT WorkArea() {
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// Halving whole pixels can round, which is why the comparisons allow a difference of 1.
POINT Centre(HWND hwnd) {
    RECT rect;
    GetWindowRect(hwnd, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

TEST(ToolkitWindow, CentresOverAVisibleOwnerElseOverTheWorkAreaInsideIt) {
    RECT area = WorkArea();
    tk::CWindow owner = Popup(nullptr, area.left + 100, area.top + 100, 400, 300);
    tk::CWindow window = Popup(owner, 0, 0, 200, 100);

    owner.ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(window.CenterWindow());
    EXPECT_NEAR(Centre(window).x, Centre(owner).x, 1);
    EXPECT_NEAR(Centre(window).y, Centre(owner).y, 1);

    // A hidden owner is passed over, so the window moves to the middle of the work area.
    owner.ShowWindow(SW_HIDE);
    ASSERT_TRUE(window.CenterWindow());
    EXPECT_NEAR(Centre(window).x, (area.left + area.right) / 2, 1);
    EXPECT_NEAR(Centre(window).y, (area.top + area.bottom) / 2, 1);

    // An owner at the corner of the screen: pushed back inside.
    owner.MoveWindow(area.left - 150, area.top - 100, 200, 150);
    owner.ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(window.CenterWindow());
    RECT placed;
    window.GetWindowRect(&placed);
    EXPECT_EQ(placed.left, area.left);
    EXPECT_EQ(placed.top, area.top);

    // Destroying an owner also destroys the windows it owns, so the owned one goes first.
    window.DestroyWindow();
    owner.DestroyWindow();
}

}  // namespace
