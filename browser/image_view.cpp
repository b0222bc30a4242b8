#include "image_view.h"

#include <cstdio>
#include <string>

#include "dib_header.h"
#include "dpi.h"
#include "mbcs.h"

namespace {

// The least a line of scrolling moves, at 96 DPI: a small picture's
// hundredth would be a pixel or two, too little to see.
constexpr int kLeastLineStepAt96 = 16;

}  // namespace

tk::MessageMap<CImageView> CImageView::GetMessageMap() {
    using Row = tk::MessageRow<CImageView>;
    static const Row rows[] = {
        Row::Message(WM_ERASEBKGND, &CImageView::OnEraseBackground),
        Row::Message(WM_DESTROY, &CImageView::OnDestroy),
        Row::Message(WM_DPICHANGED, &CImageView::OnDpiChanged),
    };
    return rows;
}

bool CImageView::SetDib(const BITMAPINFO* info, size_t infoSize, const void* bits, size_t bitsSize,
                        const char* name, const char* decodedBy) {
    HBITMAP bitmap = nullptr;
    if (base::IsConsistentDib(info, infoSize, bits, bitsSize)) {
        if (HDC dc = ::GetDC(m_hWnd)) {
            bitmap = ::CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
            ::ReleaseDC(m_hWnd, dc);
        }
    }
    if (!bitmap) {
        // Deletes this object on the way (OnFinalMessage).
        DestroyWindow();
        return false;
    }
    // The numbers as they stand in the header: a top-down picture shows its
    // negative height.
    char size[64];
    std::snprintf(size, sizeof size, " (%dx%dx%d bit", static_cast<int>(info->bmiHeader.biWidth),
                  static_cast<int>(info->bmiHeader.biHeight), static_cast<int>(info->bmiHeader.biBitCount));
    std::string title = name ? core::GetFileNamePart(name) : "";
    title += size;
    if (decodedBy) title += std::string(", ") + decodedBy;
    title += ")";
    return SetBitmap(bitmap, title.c_str());
}

bool CImageView::SetBitmap(HBITMAP bitmap, const char* title) {
    m_bitmap.reset(bitmap);
    BITMAP shape = {};
    ::GetObjectA(bitmap, sizeof shape, &shape);
    m_imageSize = {shape.bmWidth, shape.bmHeight};
    FitToImage();
    SetScrollLineMinimum(tk::ScaleForDpi(kLeastLineStepAt96, tk::WindowDpi(m_hWnd)));
    SetScrollOffset(0, 0, false);
    SetScrollSize(m_imageSize.cx, m_imageSize.cy, true, true);
    SetWindowText(title);
    return true;
}

void CImageView::FitToImage() {
    RECT client, window;
    GetClientRect(&client);
    const int excessWidth = client.right - m_imageSize.cx;
    const int excessHeight = client.bottom - m_imageSize.cy;
    GetWindowRect(&window);
    // With a client area of 800x600, a 300x200 picture takes 500 and 400 off the window, borders
    // and caption kept; a 300x700 one leaves the window as it is.
    if (excessWidth > 0 && excessHeight > 0) {
        window.right -= excessWidth;
        window.bottom -= excessHeight;
    }
    MoveWindow(window, false);
}

POINT CImageView::ImageOrigin(const RECT& client) const {
    const SIZE total = GetScrollSize();
    // A client 500 wide and a picture 300 wide give x = 100; an axis without room to spare gives
    // 0.
    return {client.right > total.cx ? (client.right - m_imageSize.cx) >> 1 : 0,
            client.bottom > total.cy ? (client.bottom - m_imageSize.cy) >> 1 : 0};
}

// The margin around a picture smaller than the window, in the application
// workspace colour, and a one-pixel frame just outside the picture. The
// picture's own area is left to DoPaint, so it does not flicker.
LRESULT CImageView::OnEraseBackground(UINT, WPARAM wParam, LPARAM, bool&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT client;
    GetClientRect(&client);
    const int cw = client.right, ch = client.bottom;
    const int w = m_imageSize.cx, h = m_imageSize.cy;
    const SIZE total = GetScrollSize();
    HBRUSH margin = ::GetSysColorBrush(COLOR_APPWORKSPACE);
    auto fill = [&](int left, int top, int right, int bottom) {
        RECT rect = {left, top, right, bottom};
        ::FillRect(dc, &rect, margin);
    };
    auto line = [&](int x0, int y0, int x1, int y1) {
        ::MoveToEx(dc, x0, y0, nullptr);
        ::LineTo(dc, x1, y1);
    };

    int left = 0, top = 0, right = cw, bottom = ch;
    if (cw > total.cx) {
        // The frame lies one pixel outside the picture. For cw = 500 and w = 300, left is 99 and
        // right 401, so the frame takes columns 99 and 400 and the picture 100 to 399.
        left = ((cw - w) >> 1) - 1;
        right = left + w + 2;
    }
    if (ch > total.cy) {
        top = ((ch - h) >> 1) - 1;
        bottom = top + h + 2;
        if (top > 0) {
            fill(0, 0, cw, top);
            fill(0, bottom, cw, ch);
            line(left, top, right, top);
        }
    }
    if (left > 0) {
        // Only between top and bottom, as the strips above and below already span the full width.
        fill(0, top, left, bottom);
        fill(right, top, cw, bottom);
        line(left, top, left, bottom);
    }
    if (m_bitmap) {
        ::MoveToEx(dc, right - 1, top, nullptr);
        ::LineTo(dc, right - 1, bottom - 1);
        ::LineTo(dc, left, bottom - 1);
    }
    return 0;
}

// The object must outlive this message; it deletes itself in OnFinalMessage.
LRESULT CImageView::OnDestroy(UINT, WPARAM, LPARAM, bool&) { return 0; }

// The picture stays at 1:1, in the new monitor's pixels; the window takes
// the size the system suggests, and the steps the new DPI's least line.
LRESULT CImageView::OnDpiChanged(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    SetScrollLineMinimum(tk::ScaleForDpi(kLeastLineStepAt96, LOWORD(wParam)));
    SetScrollSize(m_imageSize.cx, m_imageSize.cy, true, false);
    return 0;
}

void CImageView::DoPaint(HDC dc) {
    if (!m_bitmap) return;
    RECT client;
    GetClientRect(&client);
    const POINT at = ImageOrigin(client);
    HDC memory = ::CreateCompatibleDC(dc);
    if (!memory) return;
    // The old bitmap is selected back before the DC goes, so that m_bitmap is free to be selected
    // again or deleted.
    HGDIOBJ previous = ::SelectObject(memory, m_bitmap.get());
    ::BitBlt(dc, at.x, at.y, m_imageSize.cx, m_imageSize.cy, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
}
