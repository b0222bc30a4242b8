#include "screenshot.h"

#include <wincodec.h>

#include <vector>

#include "com_ptr.h"
#include "remote_windows.h"
#include "unique_handle.h"

namespace e2e {

namespace {

// Rows of 24-bit BGR pixels, top row first, each padded to 4 bytes: the
// layout of a top-down DIB, which the PNG encoder takes as it is.
struct Pixels {
    UINT width = 0;
    UINT height = 0;
    UINT stride = 0;
    std::vector<BYTE> bytes;
};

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

bool WritePng(const Pixels& pixels, const std::string& pngPath) {
    base::ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.put_void())))
        return false;
    std::wstring widePath(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, pngPath.c_str(), -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, pngPath.c_str(), -1, widePath.data(), static_cast<int>(widePath.size()));

    base::ComPtr<IWICStream> stream;
    base::ComPtr<IWICBitmapEncoder> encoder;
    base::ComPtr<IWICBitmapFrameEncode> frame;
    base::ComPtr<IPropertyBag2> options;
    if (FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromFilename(widePath.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.put(), options.put())) || FAILED(frame->Initialize(options.get())) ||
        FAILED(frame->SetSize(pixels.width, pixels.height)))
        return false;
    // The encoder answers with the nearest format it can write; anything
    // but the one asked for would need a conversion.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR) return false;
    return SUCCEEDED(frame->WritePixels(pixels.height, pixels.stride, static_cast<UINT>(pixels.bytes.size()),
                                        const_cast<BYTE*>(pixels.bytes.data()))) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// COM for this thread while it lives; the test program may or may not have
// set it up already, and each successful CoInitializeEx needs its match.
class ComScope {
public:
    ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (initialised_) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialised_;
};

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
    ComScope com;
    return WritePng(pixels, pngPath);
}

}  // namespace e2e
