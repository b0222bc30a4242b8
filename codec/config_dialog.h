// The settings dialog of the encoders (JPEG quality and Huffman tables, PNG
// interlacing) and
// the about box.
#pragma once

#include <windows.h>

namespace pixlode {

// Modal; saves the settings when closed with OK. Returns IDOK, IDCANCEL, or
// -1 when the dialog could not be shown.
INT_PTR ShowSettingsDialog(HWND owner);

void ShowAboutBox(HWND owner);

}  // namespace pixlode
