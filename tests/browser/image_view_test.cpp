// The image view: pictures whose blocks disagree with their header are
// refused before GDI reads them; the window fits small pictures, keeps its
// size for large ones, titles itself from the header, and draws the margin
// and frame around a picture smaller than the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dib_header.h"
#include "image_view.h"

namespace {

// A picture as an image plug-in hands it over: header (and colour table)
// and pixel rows, every pixel of one colour.
struct Picture {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;

    // The reference points into the info vector, so any resize or reassignment of the picture
    // makes it stale. Callers ask for the header afresh after each such change.
    BITMAPINFOHEADER& Header() { return *reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// Builds a consistent picture, which the tests then spoil or show. A negative height gives a
// top-down picture of the same size. Only 24-bit pictures get the colour; at other depths the rows
// and the colour table stay zero, which is enough for checks of the header.
Picture MakePicture(int width, int height, int bitCount = 24, COLORREF colour = RGB(255, 0, 0)) {
    Picture picture;
    // Depths up to 8 bits need a full table: 8 bits give 256 entries, so the info block is 40 +
    // 256 * 4 = 1064 bytes.
    const int colours = bitCount <= 8 ? 1 << bitCount : 0;
    picture.info.resize(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD));
    // Taken only after the resize above, which may move the block.
    BITMAPINFOHEADER& header = picture.Header();
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitCount);
    header.biCompression = BI_RGB;
    // Rows are padded to whole 32-bit units. Ten pixels of 24 bits are 240 bits; (240 + 31) / 32
    // is 8 units, so the stride is 32 bytes, of which 30 hold pixels.
    const size_t stride = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    // The sign of the height tells only the row order, so the block is sized by its absolute
    // value.
    picture.bits.resize(stride * static_cast<size_t>(height < 0 ? -height : height));
    if (bitCount == 24) {
        for (size_t row = 0; row * stride < picture.bits.size(); ++row) {
            for (int x = 0; x < width; ++x) {
                uint8_t* pixel = &picture.bits[row * stride + x * 3];
                // A 24-bit DIB stores blue first and red last, the reverse of the order in RGB().
                pixel[0] = GetBValue(colour), pixel[1] = GetGValue(colour), pixel[2] = GetRValue(colour);
            }
        }
    }
    return picture;
}

// Each case starts from a 10 x 10 picture of 24 bits, 40 bytes of header and 320 bytes of rows,
// and makes one change to it. Cases about tables or masks first swap in a picture of another
// depth. The accepted cases show that the check does not simply refuse everything unusual.
TEST(ImageViewPicture, HeadersThatDisagreeWithTheirBlocksAreRefused) {
    struct Case {
        const char* what;
        void (*change)(Picture&);
        bool accepted;
    } cases[] = {
        {"24-bit bottom-up", [](Picture&) {}, true},
        {"top-down", [](Picture& p) { p.Header().biHeight = -p.Header().biHeight; }, true},
        {"8-bit with its table", [](Picture& p) { p = MakePicture(10, 10, 8); }, true},
        {"8-bit, 16 colours used", [](Picture& p) { p = MakePicture(10, 10, 8); p.Header().biClrUsed = 16; }, true},
        {"rows one byte short", [](Picture& p) { p.bits.pop_back(); }, false},
        {"one row more than the block", [](Picture& p) { p.Header().biHeight += 1; }, false},
        {"height of -2^31", [](Picture& p) { p.Header().biHeight = INT32_MIN; }, false},
        {"huge width", [](Picture& p) { p.Header().biWidth = INT32_MAX; }, false},
        {"width 0", [](Picture& p) { p.Header().biWidth = 0; }, false},
        {"negative width", [](Picture& p) { p.Header().biWidth = -10; }, false},
        {"height 0", [](Picture& p) { p.Header().biHeight = 0; }, false},
        {"2 bits", [](Picture& p) { p.Header().biBitCount = 2; }, false},
        {"0 bits", [](Picture& p) { p.Header().biBitCount = 0; }, false},
        {"48 bits", [](Picture& p) { p.Header().biBitCount = 48; }, false},
        {"two planes", [](Picture& p) { p.Header().biPlanes = 2; }, false},
        {"header size past the block", [](Picture& p) { p.Header().biSize = 1000; }, false},
        {"core-sized header", [](Picture& p) { p.Header().biSize = 12; }, false},
        {"run-length coded", [](Picture& p) { p.Header().biCompression = BI_RLE8; }, false},
        {"8-bit table past the block", [](Picture& p) { p = MakePicture(10, 10, 8); p.info.resize(40 + 255 * 4); }, false},
        {"8-bit, 300 colours", [](Picture& p) { p = MakePicture(10, 10, 8); p.Header().biClrUsed = 300; }, false},
        {"24-bit naming a table it lacks", [](Picture& p) { p.Header().biClrUsed = 16; }, false},
        {"bit fields on 24 bits", [](Picture& p) { p.Header().biCompression = BI_BITFIELDS; }, false},
        {"bit fields without masks",
         [](Picture& p) { p = MakePicture(10, 10, 32); p.Header().biCompression = BI_BITFIELDS; }, false},
        {"bit fields with masks",
         [](Picture& p) {
             // This replaces both blocks, so the header has to be changed after it, not before.
             p = MakePicture(10, 10, 32);
             p.Header().biCompression = BI_BITFIELDS;
             // Three DWORD masks follow the 40-byte header. The resize fills them with zeros, so
             // this case is about room for the masks, not about their values.
             p.info.resize(40 + 12);
         },
         true},
    };
    for (const Case& c : cases) {
        // A fresh picture per case keeps one change from leaking into the next.
        Picture picture = MakePicture(10, 10);
        c.change(picture);
        // The sizes come from the vectors after the change, so a case that shrinks a block also
        // reports the smaller size.
        EXPECT_EQ(base::IsConsistentDib(picture.Info(), picture.info.size(), picture.bits.data(),
                                           picture.bits.size()),
                  c.accepted)
            << c.what;
    }
    // What no case can express: an info block one byte shorter than the header, and null blocks
    // that come with a plausible size.
    Picture picture = MakePicture(10, 10);
    EXPECT_FALSE(base::IsConsistentDib(picture.Info(), 39, picture.bits.data(), picture.bits.size()));
    EXPECT_FALSE(base::IsConsistentDib(nullptr, 40, picture.bits.data(), picture.bits.size()));
    EXPECT_FALSE(base::IsConsistentDib(picture.Info(), picture.info.size(), nullptr, picture.bits.size()));
}

class ImageView : public ::testing::Test {
protected:
    void TearDown() override {
        // A refused picture has already destroyed its window, so the handle is tested before it is
        // used.
        for (HWND window : windows) {
            if (IsWindow(window)) DestroyWindow(window);
        }
    }
    // A new view with its window at the system's default place and size.
    CImageView* NewView(const char* name = "view") {
        auto* view = new CImageView;
        HWND window = view->Create(nullptr, nullptr, name, WS_OVERLAPPEDWINDOW);
        // An EXPECT, because the ASSERT macros return without a value and cannot stand in a
        // function that returns a view.
        EXPECT_TRUE(window);
        windows.push_back(window);
        return view;
    }
    static bool Show(CImageView* view, const Picture& picture, const char* name) {
        return view->SetDib(picture.Info(), picture.info.size(), picture.bits.data(), picture.bits.size(), name);
    }
    static SIZE ClientSize(HWND window) {
        RECT rect;
        GetClientRect(window, &rect);
        // A client rectangle starts at 0, 0, so its right and bottom edges are the width and
        // height.
        return {rect.right, rect.bottom};
    }

    std::vector<HWND> windows;
};

TEST_F(ImageView, SmallPictureShrinksTheWindowToItAndTitlesIt) {
    for (int height : {150, -150}) {
        CImageView* view = NewView();
        HWND window = view->m_hWnd;
        SIZE before = ClientSize(window);
        // The window must start out larger than the picture, or the sizes below would not prove
        // that it shrank.
        ASSERT_GT(before.cx, 200);
        ASSERT_GT(before.cy, 150);
        // The name has a folder in it, while the title expected below holds only the last part.
        ASSERT_TRUE(Show(view, MakePicture(200, height), "pics\\photo.png"));
        SIZE client = ClientSize(window);
        EXPECT_EQ(client.cx, 200);
        EXPECT_EQ(client.cy, 150);
        // The numbers as in the header: a top-down picture shows its
        // negative height.
        char title[128];
        GetWindowTextA(window, title, sizeof title);
        EXPECT_EQ(std::string(title), height > 0 ? "photo.png (200x150x24 bit)" : "photo.png (200x-150x24 bit)");
        EXPECT_EQ(view->GetScrollSize().cx, 200);
        EXPECT_EQ(view->GetScrollSize().cy, 150);
    }

    // The window of the first round is still open, since only TearDown destroys the windows.
    HWND window = windows.front();
    char className[64];
    GetClassNameA(window, className, sizeof className);
    EXPECT_STREQ(className, "ImageView_1740857");
    EXPECT_EQ(GetClassLongPtrA(window, GCL_STYLE), static_cast<ULONG_PTR>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    // System cursors are shared, so loading the arrow again gives the same handle and the two can
    // be compared.
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR)), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
}

TEST_F(ImageView, PictureLargerThanTheWindowKeepsItsDefaultSize) {
    CImageView* view = NewView();
    RECT before, after;
    GetWindowRect(view->m_hWnd, &before);
    // Only the width exceeds the window. The height of 100 would fit, yet the window must not
    // shrink in that direction either.
    ASSERT_TRUE(Show(view, MakePicture(3000, 100), "wide.bmp"));
    GetWindowRect(view->m_hWnd, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(view->GetScrollSize().cx, 3000);
    // A line is a hundredth of the width and a page a tenth: 3000 gives 30 and 300.
    EXPECT_EQ(view->GetScrollLine().cx, 30);
    EXPECT_EQ(view->GetScrollPage().cx, 300);
}

// A hundredth of a small picture is a pixel or two: a line moves at least
// 16 pixels of 96 DPI, at the window's DPI, and the window takes the place
// the system suggests when it moves to a monitor of another DPI.
TEST_F(ImageView, TheLeastLineStepFollowsTheWindowsDpi) {
    CImageView* view = NewView();
    ASSERT_TRUE(Show(view, MakePicture(3000, 1000), "wide.bmp"));
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // At 96 DPI the least step is 16: across, the hundredth of 3000 is 30 and wins; down, the
    // hundredth of 1000 is only 10, so 16 applies.
    EXPECT_EQ(view->GetScrollLine().cx, std::max(30, MulDiv(16, dpi, 96)));
    EXPECT_EQ(view->GetScrollLine().cy, std::max(10, MulDiv(16, dpi, 96)));

    RECT suggested = {20, 30, 620, 430};
    // Both halves of wParam carry the new DPI. Three times the old value raises the least step to
    // 48 at 96 DPI, above both 30 and 10, so the two directions must now agree.
    view->SendMessage(WM_DPICHANGED, MAKEWPARAM(dpi * 3, dpi * 3), reinterpret_cast<LPARAM>(&suggested));
    RECT now = {};
    GetWindowRect(view->m_hWnd, &now);
    EXPECT_TRUE(EqualRect(&now, &suggested));
    EXPECT_EQ(view->GetScrollLine().cx, MulDiv(48, dpi, 96));
    EXPECT_EQ(view->GetScrollLine().cy, MulDiv(48, dpi, 96));
    // The picture's own size stays in pixels and does not grow with the DPI.
    EXPECT_EQ(view->GetScrollSize().cx, 3000);
}

TEST_F(ImageView, SmallPictureSitsCentredInAFrameOnTheWorkspaceColour) {
    CImageView* view = NewView();
    HWND window = view->m_hWnd;
    // The picture is a temporary that is gone after this line, so the painting below works only if
    // the view does not depend on the caller's blocks.
    ASSERT_TRUE(Show(view, MakePicture(40, 30), "small.png"));
    // The user enlarges the window.
    SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    const SIZE client = ClientSize(window);
    // Two pixels on each side: one for the frame and one where the margin colour can be sampled.
    ASSERT_GT(client.cx, 40 + 4);
    ASSERT_GT(client.cy, 30 + 4);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a canvas
    // compatible with it would lose the colours.
    HBITMAP canvas = CreateCompatibleBitmap(screen, client.cx, client.cy);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(dc, canvas);
    // Both messages carry the memory DC in wParam, so the view draws on the canvas, where the
    // pixels can be read even though the window is never shown.
    SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageA(window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);

    // In a client area 284 wide x is 122, so the picture covers columns 122 to 161 and the frame
    // stands at 121 and 162.
    const int x = (client.cx - 40) >> 1, y = (client.cy - 30) >> 1;
    const COLORREF margin = GetSysColor(COLOR_APPWORKSPACE), frame = RGB(0, 0, 0), red = RGB(255, 0, 0);
    struct Spot {
        int x, y;
        COLORREF colour;
    } spots[] = {
        {0, 0, margin},          {client.cx - 1, client.cy - 1, margin},
        {x, y, red},             {x + 39, y + 29, red},
        {x - 1, y + 10, frame},  {x + 40, y + 10, frame},  // left and right of the picture
        {x + 10, y - 1, frame},  {x + 10, y + 30, frame},  // above and below it
        {x - 2, y + 10, margin}, {x + 41, y + 10, margin},
        {x + 10, y - 2, margin}, {x + 10, y + 31, margin},
    };
    for (const Spot& spot : spots) {
        EXPECT_EQ(GetPixel(dc, spot.x, spot.y), spot.colour) << spot.x << "," << spot.y;
    }
    // A bitmap cannot be deleted while a DC has it selected, so the old one goes back first.
    SelectObject(dc, previous);
    DeleteObject(canvas);
    DeleteDC(dc);
}

TEST_F(ImageView, RefusedPictureClosesTheViewBeforeGdiReadsTheRows) {
    // The rows end where readable memory ends; a header that claims more
    // would make GDI read past it.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    // Two pages, of which the second is closed below: a read past the first page faults at once
    // instead of passing unnoticed.
    auto* memory = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_TRUE(memory);
    DWORD old;
    VirtualProtect(memory + page, page, PAGE_NOACCESS, &old);

    // Only the header of this picture is used. Its rows take 64 * 3 = 192 bytes each, far more in
    // all than a page of 4096.
    Picture picture = MakePicture(64, 64);  // 12,288 bytes of rows
    const uint8_t* rows = memory;
    CImageView* view = NewView();
    // Kept now, because the view is not touched again once it has refused the picture.
    HWND window = view->m_hWnd;
    // The size given is the true one, a single page, so the mismatch can be found from the header
    // and the size without reading a row.
    EXPECT_FALSE(view->SetDib(picture.Info(), picture.info.size(), rows, page, "short.bmp"));
    EXPECT_FALSE(IsWindow(window));
    VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace
