// Writes a picture as PNG: our own chunks and filters on zlib. 1-, 4- and
// 8-bit pictures stay indexed with their colour table; 32-bit pictures keep
// their alpha unless it is 0 everywhere (then the fourth byte is taken as
// unused and the file is opaque RGB); the rest become 24-bit RGB.
// Interlacing (Adam7) follows the settings, read once at each call. Every
// call has its own state: calls on several threads at once do not meet.
#pragma once

#include <windows.h>

namespace pixlode {

// 0 when the file was written, otherwise a SusieResult.
int WritePngFile(const char* path, const BITMAPINFO* info, const void* bits);

}  // namespace pixlode
