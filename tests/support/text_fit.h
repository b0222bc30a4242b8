// Whether a control's text fits the control as the dialog manager made it,
// for the tests that look at dialogs: from a template in the test program,
// and the real program's windows from outside (whose font handle is no use
// here, so the caller makes the same font itself).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

// Empty when the text of control fits: a push button's on one line inside
// its frame, a check box's or radio button's beside its box, a group box's
// title between its corners, a static text's lines, wrapped as the control
// wraps them, within its height. Otherwise what overflows, and by how many
// pixels. font is the one the control draws with; dpi the DPI the control
// was made for (the frames and boxes follow it). Controls of other kinds,
// and empty texts, always fit.
std::string TextOverflow(HWND control, HFONT font, UINT dpi);

// The same for every child of dialog; one line per control that overflows.
std::vector<std::string> OverflowingTexts(HWND dialog, HFONT font, UINT dpi);

// The dialogs' font, "MS UI Gothic" at 9 points, as the dialog manager makes
// it at dpi; free it with DeleteObject.
HFONT DialogFont(UINT dpi);

}  // namespace testing_support
