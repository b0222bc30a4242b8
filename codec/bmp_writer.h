// Writes a picture as a BMP file with the source's own bit depth, masks and
// colour table, so that nothing is lost or requantised.
#pragma once

#include <windows.h>

namespace pixlode {

// 0 when the file was written, otherwise a SusieResult.
int WriteBmpFile(const char* path, const BITMAPINFO* info, const void* bits);

}  // namespace pixlode
