// Our own decoder for the PNG files photographs and screenshots mostly
// are: 8 bits a channel, grey, RGB or RGB with alpha, not interlaced. Its
// pictures are those of the platform decoder path (wic_decoder.h) for the
// same file, byte for byte: 8-bit grey with a grey colour table, 24-bit
// BGR, 32-bit BGRA with straight alpha, the same header and resolution.
// zlib inflates, so that the platform decoder's work around it (its copies
// of every row) is saved.
//
// Everything else goes to the platform decoder: other depths, palettes,
// transparency chunks, interlacing, and any file that is not exactly right
// (a bad checksum, data running short or long). Each call has its own
// state: calls on several threads at once do not meet.
#pragma once

#include "left_to_platform.h"
#include "susie_plugin.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace pixlode {

// 0 and the record filled (hInfo null), kLeftToPlatform, or a SusieResult.
int ReadPngInfo(const uint8_t* data, size_t size, susie::PictureInfoRecord& info);

// 0 and both handles set (the caller frees them), kLeftToPlatform, or a
// SusieResult; both handles untouched unless 0.
int DecodePng(const uint8_t* data, size_t size, HLOCAL& info, HLOCAL& bits);

}  // namespace pixlode
