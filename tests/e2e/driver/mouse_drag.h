// A drag with the mouse, by real input (SendInput), as a person drags:
// the left button pressed at one point, the pointer moved a little along
// and then in small steps to another, and the drag ended there by
// releasing the button, by Escape or by pressing the right button as well.
//
// Under Wine on Xvfb the OLE drag loop of another process follows such
// input; the drop arrives a few milliseconds after the release. Two drags
// less than about half a second apart are taken for a double click (the
// list view then starts no drag), so DragWithMouse waits that long after
// the previous one.
#pragma once

#include <windows.h>

namespace e2e {

enum class DragEnd { kDrop, kEscape, kRightButton };

// From `from` in the client area of `source` to `to` in the client area of
// `target` (both may be windows of other processes). False when the
// pointer did not get to the start, or input could not be sent.
bool DragWithMouse(HWND source, POINT from, HWND target, POINT to, DragEnd end = DragEnd::kDrop);

}  // namespace e2e
