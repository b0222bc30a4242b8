// Decodes a whole picture file held in memory through the Windows Imaging
// Component into a device-independent bitmap as an image plug-in returns it: a local-memory BITMAPINFO with its
// colour table (or masks), and a local-memory block of bottom-up rows, each
// padded to 4 bytes.
//
// Pictures keep their depth where a DIB can carry it: 1-, 4- and 8-bit
// palette pictures (2-bit ones widen to 4), grey as 8-bit with a grey
// palette, 16-bit 5-5-5 and 5-6-5, 24-bit, and 32-bit (alpha included);
// anything else becomes 32-bit BGRA when it has alpha, else 24-bit BGR.
// Channels of 16 bits keep their high byte.
#pragma once

#include "susie_plugin.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace pixlode {

// 0 and the record filled (hInfo null), or a SusieResult.
int ReadPictureInfoWithWic(const uint8_t* data, size_t size, susie::PictureInfoRecord& info);

// 0 and both handles set (the caller frees them), or a SusieResult and both
// left untouched.
int DecodePictureWithWic(const uint8_t* data, size_t size, HLOCAL& info, HLOCAL& bits);

}  // namespace pixlode
