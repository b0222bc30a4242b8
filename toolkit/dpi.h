// The DPI a window is drawn at, and the pixel sizes that follow it. Under
// per-monitor awareness (the manifest asks for it; Windows 10 1607 and
// later give it) each monitor has its own DPI and a top-level window
// learns of a change by WM_DPICHANGED; older systems have one DPI for all,
// the system's, fixed while the program runs. The newer calls are looked
// up when first used, so the program still starts on Windows 7.
//
// Wine 8 treats every program as per-monitor aware, gives every window the
// DPI of the registry value LogPixels (read when the program starts), and
// sends no WM_DPICHANGED.
#pragma once

#include <windows.h>

namespace tk {

inline constexpr UINT kDefaultDpi = 96;

// GetDpiForWindow where the system has it, else the screen's LOGPIXELSX.
UINT WindowDpi(HWND window);
// A size given for 96 DPI, at dpi (rounded to the nearest pixel).
inline int ScaleForDpi(int pixelsAt96, UINT dpi) { return MulDiv(pixelsAt96, static_cast<int>(dpi), kDefaultDpi); }
// GetSystemMetricsForDpi where the system has it; else GetSystemMetrics,
// which is the system DPI's, the only one there is then.
int SystemMetricForDpi(int index, UINT dpi);

}  // namespace tk
