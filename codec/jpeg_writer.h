// Writes a picture as a JPEG file: palette pictures whose colours are all
// grey as 8-bit grey, everything else as 24-bit colour, at the quality of
// the settings at the moment of the call.
#pragma once

#include <windows.h>

namespace pixlode {

// 0 when the file was written, otherwise a SusieResult.
int WriteJpegFile(const char* path, const BITMAPINFO* info, const void* bits);

}  // namespace pixlode
