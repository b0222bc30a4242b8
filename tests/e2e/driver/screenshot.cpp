#include "screenshot.h"

#include <vector>

#include "png_file.h"
#include "remote_windows.h"
#include "unique_handle.h"

namespace e2e {

namespace {

// The screen, not the window's own painting (PrintWindow): the program
// paints its pages and controls itself, and WM_PRINT of a dialog with its
// children is only as good as each control's handling of it, while the
// screen shows exactly what a person sees. So the window must be on top.
bool CopyFromScreen(const RECT& rect, Pixels& pixels) {
    pixels.width = static_cast<UINT>(rect.right - rect.left);
    pixels.height = static_cast<UINT>(rect.bottom - rect.top);
    if (pixels.width == 0 || pixels.height == 0) return false;
    pixels.stride = (pixels.width * 3 + 3) & ~3u;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(pixels.width);
    info.bmiHeader.biHeight = -static_cast<LONG>(pixels.height);  // negative: top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;

    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    base::UniqueGdiObject bitmap(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bool copied = false;
    if (memory && bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap.get());
        copied = BitBlt(memory, 0, 0, static_cast<int>(pixels.width), static_cast<int>(pixels.height), screen,
                        rect.left, rect.top, SRCCOPY | CAPTUREBLT);
        GdiFlush();  // the DIB section's bits are only current after this
        SelectObject(memory, previous);
        if (copied) {
            const BYTE* first = static_cast<const BYTE*>(bits);
            pixels.bytes.assign(first, first + static_cast<size_t>(pixels.stride) * pixels.height);
        }
    }
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copied;
}

}  // namespace

bool SaveWindowPng(HWND window, const std::string& pngPath) {
    if (!IsWindowVisible(window) || !BringToFront(window)) return false;
    // Have the window and its children painted anew, and give the program
    // a moment to do it: WM_PAINT comes only when its queue is empty, so no
    // round trip can tell when it has been dealt with.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    Synchronize(window);
    Sleep(300);
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return false;
    Pixels pixels;
    if (!CopyFromScreen(rect, pixels)) return false;
    return WritePng(pixels, pngPath);
}

}  // namespace e2e
