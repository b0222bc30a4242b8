// CImageView: a plain top-level window that shows one picture at 1:1 in
// the screen's pixels, whatever its DPI, centred on a margin when it is
// smaller than the window and scrollable when it is larger. Any number may be open; each deletes itself when its window
// goes, and the main window finds them all at exit by their class name.
//
//   auto* view = new CImageView;
//   if (view->Create(nullptr, nullptr, name, WS_OVERLAPPEDWINDOW)) {
//       if (view->SetDib(info, infoSize, bits, bitsSize, name)) view->ShowWindow(SW_SHOWNORMAL);
//   } else {
//       delete view;  // no window, so nobody else will
//   }
#pragma once

#include <windows.h>

#include <cstddef>

#include "image_view_class.h"
#include "scroll_window.h"
#include "unique_handle.h"

class CImageView : public tk::CScrollWindowImpl<CImageView> {
public:
    static tk::WindowClassTraits GetWndClassTraits() {
        return {kImageViewClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), IDC_ARROW};
    }
    static tk::MessageMap<CImageView> GetMessageMap();

    CImageView() = default;

    // Converts the picture (header and colour table in info, pixel rows in
    // bits, both the plug-in's blocks with their sizes) into a bitmap for
    // the screen, fits the window to it and sets the title from name's
    // file-name part, the header's size and depth and, when given, the
    // plug-in that decoded it. The caller keeps both blocks. False when the
    // blocks disagree or no bitmap could be made: the window, and with it
    // this object, is gone then.
    bool SetDib(const BITMAPINFO* info, size_t infoSize, const void* bits, size_t bitsSize, const char* name,
                const char* decodedBy = nullptr);

    void DoPaint(HDC dc);
    void OnFinalMessage(HWND) override { delete this; }

private:
    // Holds bitmap (owned from now on), sizes and scrolls to it; true.
    bool SetBitmap(HBITMAP bitmap, const char* title);
    // Shrinks the window so that its client area is the picture, when the
    // picture is smaller both ways; never grows it.
    void FitToImage();
    // Where the picture sits in a client area of this size.
    POINT ImageOrigin(const RECT& client) const;

    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnDpiChanged(UINT, WPARAM, LPARAM, bool&);

    base::UniqueGdiObject m_bitmap;
    SIZE m_imageSize = {1, 1};
};
