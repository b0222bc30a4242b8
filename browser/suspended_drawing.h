// Drawing of the list page and its list switched off while rows are added,
// and on again (with one repaint of the list) when the holder goes.
// Redrawing is suspended on the list as well as on the page: a row inserted
// while only the parent's drawing is off still repaints the list (about
// 600 µs a row under Wine, against 20 µs with the list's own drawing off).
#pragma once

#include "window.h"

namespace browser {

class SuspendedDrawing {
public:
    SuspendedDrawing(tk::CWindow page, tk::CWindow list) : page_(page), list_(list) {
        page_.SetRedraw(false);
        list_.SetRedraw(false);
    }
    ~SuspendedDrawing() {
        list_.SetRedraw(true);
        page_.SetRedraw(true);
        list_.Invalidate(false);
    }
    SuspendedDrawing(const SuspendedDrawing&) = delete;
    SuspendedDrawing& operator=(const SuspendedDrawing&) = delete;

private:
    tk::CWindow page_;
    tk::CWindow list_;
};

}  // namespace browser
