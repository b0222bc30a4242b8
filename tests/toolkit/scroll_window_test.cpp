// The scroll window: steps from the total size, scrolling by bar and wheel
// within range, and painting with the offset applied.
#include <windows.h>

#include <gtest/gtest.h>

#include "scroll_window.h"

namespace {

class ScrollingView : public tk::CScrollWindowImpl<ScrollingView> {
public:
    static tk::WindowClassTraits GetWndClassTraits() {
        return {"TkTestScrollingView", CS_HREDRAW | CS_VREDRAW,
                reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), IDC_ARROW};
    }
    void DoPaint(HDC dc) {
        ++paints;
        // Records where the device context's origin lies when painting starts, which is how the
        // test sees the scroll offset.
        GetViewportOrgEx(dc, &origin);
    }
    int paints = 0;
    // Painting at an offset of zero or more gives an origin of zero or less, so 1 means that
    // DoPaint has not run.
    POINT origin = {1, 1};
};

class ToolkitScrollWindow : public ::testing::Test {
protected:
    void SetUp() override {
        RECT rect = {0, 0, 300, 200};
        ASSERT_TRUE(view.Create(nullptr, &rect, "scroll", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL));
    }
    void TearDown() override { view.DestroyWindow(); }

    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    SIZE Client() {
        RECT rect;
        view.GetClientRect(&rect);
        return {rect.right, rect.bottom};
    }
    POINT Offset() { return view.GetScrollOffset(); }

    ScrollingView view;
};

TEST_F(ToolkitScrollWindow, StepsAreAHundredthAndATenthOfTheSizeAtLeastOnePixel) {
    struct Case {
        int cx, cy;
        // Integer division cuts off the rest: 1999 gives a line of 19 and a page of 199, and 150
        // gives 1 and 15. For 5 and 0 the quotients are 0 and are raised to 1.
        SIZE line, page;
    } cases[] = {
        {1000, 2500, {10, 25}, {100, 250}},
        {1999, 150, {19, 1}, {199, 15}},
        {5, 0, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        view.SetScrollSize(c.cx, c.cy);
        EXPECT_EQ(view.GetScrollLine().cx, c.line.cx) << c.cx;
        EXPECT_EQ(view.GetScrollLine().cy, c.line.cy) << c.cy;
        EXPECT_EQ(view.GetScrollPage().cx, c.page.cx) << c.cx;
        EXPECT_EQ(view.GetScrollPage().cy, c.page.cy) << c.cy;
    }
}

TEST_F(ToolkitScrollWindow, ScrollsByLinePageAndWheelWithinRange) {
    view.SetScrollSize(2000, 3000);
    // Measured after the size is set, because scroll bars that appear or vanish change the client
    // area.
    SIZE client = Client();
    ASSERT_GT(client.cy, 0);

    view.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(Offset().y, 30);
    view.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(Offset().y, 330);
    view.SendMessage(WM_VSCROLL, SB_PAGEUP);
    // The first page up leads back to 30; the second would give -270 and stops at 0.
    view.SendMessage(WM_VSCROLL, SB_PAGEUP);
    EXPECT_EQ(Offset().y, 0);
    view.SendMessage(WM_VSCROLL, SB_BOTTOM);
    // The largest offset is the total size less the visible part, so the last line ends at the
    // window's lower edge.
    EXPECT_EQ(Offset().y, 3000 - client.cy);
    view.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(Offset().y, 3000 - client.cy);

    // SB_LINEDOWN has the same value as SB_LINERIGHT, so on the horizontal bar it means one step
    // right: 2000 / 100 = 20.
    view.SendMessage(WM_HSCROLL, SB_LINEDOWN);
    EXPECT_EQ(Offset().x, 20);
    EXPECT_EQ(GetScrollPos(view, SB_HORZ), 20);

    UINT lines = 3;
    // The lines per notch are a user setting, so the expected value is worked out from it; with 3
    // lines it is 3 * 30 = 90.
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    view.SetScrollOffset(0, 0, false);
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)));
    EXPECT_EQ(Offset().y, static_cast<int>(lines) * 30);
    // A positive turn scrolls up, but 60 of the 120 units of a notch move nothing yet. The second
    // half completes the notch and takes the offset back to 0.
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2));  // half a notch: kept
    EXPECT_EQ(Offset().y, static_cast<int>(lines) * 30);
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2));
    EXPECT_EQ(Offset().y, 0);
}

TEST_F(ToolkitScrollWindow, OffsetStaysInRangeAndPaintingSeesIt) {
    view.SetScrollSize(1000, 1000);
    SIZE client = Client();
    // Each axis is limited on its own: 5000 is cut to the largest offset and -20 is raised to 0.
    view.SetScrollOffset(5000, -20);
    EXPECT_EQ(Offset().x, 1000 - client.cx);
    EXPECT_EQ(Offset().y, 0);

    view.SetScrollOffset(40, 60);
    view.SetScrollSize(900, 900, true, /*resetOffset=*/false);
    EXPECT_EQ(Offset().x, 40);
    view.SetScrollSize(900, 900);
    EXPECT_EQ(Offset().x, 0);

    view.SetScrollOffset(40, 60);
    // UpdateWindow paints at once, without a message loop, but only for a visible window with an
    // invalid area; hence the show and the Invalidate first.
    view.ShowWindow(SW_SHOWNOACTIVATE);
    view.Invalidate();
    view.UpdateWindow();
    EXPECT_GT(view.paints, 0);
    // The origin moves by minus the offset, so the content at 40,60 lands in the client area's top
    // left corner.
    EXPECT_EQ(view.origin.x, -40);
    EXPECT_EQ(view.origin.y, -60);

    // Smaller than the window: nothing to scroll.
    view.SetScrollSize(10, 10);
    view.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(Offset().y, 0);
}

}  // namespace
