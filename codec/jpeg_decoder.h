// Our own decoder for the JPEG files most pictures are: baseline and
// progressive, Huffman coded, 8-bit grey or YCbCr with any whole-number
// chroma sampling (4:4:4, 4:2:2, 4:2:0, 4:1:1, ...), with or without
// restart markers. Its pictures are those of the platform decoder path
// (wic_decoder.h) for the same file, to one step in a sample: the same
// inverse transform (chroma enlarged in the transform), the same colour
// conversion and rounding, the same header, colour table and resolution;
// orientation tags are left alone as they are there.
//
// Everything else goes to the platform decoder: arithmetic coding, 12 bits,
// lossless, CMYK, RGB and other colour transforms, and any stream that is
// not exactly right (a bad code, a missing restart marker, data running
// short), which the platform decoder reads in its forgiving way. Each call
// has its own state: calls on several threads at once do not meet.
#pragma once

#include "left_to_platform.h"
#include "susie_plugin.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace pixlode {

// 0 and the record filled (hInfo null), kLeftToPlatform, or a SusieResult.
int ReadJpegInfo(const uint8_t* data, size_t size, susie::PictureInfoRecord& info);

// 0 and both handles set (the caller frees them), kLeftToPlatform, or a
// SusieResult; both handles untouched unless 0.
int DecodeJpeg(const uint8_t* data, size_t size, HLOCAL& info, HLOCAL& bits);

}  // namespace pixlode
