// Which picture format a block of bytes holds, told by its content alone,
// and whether the file is whole. The decoders of the platform read a
// truncated file as far as it goes and may hand back a picture with a grey
// or black rest; a plug-in should say "broken data" instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixlode {

enum class ImageFormat { kUnknown, kBmp, kPng, kJpeg, kGif, kTiff };

// Looks at the first bytes only (IsSupported has up to 2048 of them); size is how
// many may be read.
ImageFormat IdentifyFormat(const uint8_t* data, size_t size);

// For the whole file: 0 when its structure is complete (PNG up to IEND, JPEG
// up to the end-of-image marker after its scan, BMP as many pixel bytes as
// its header promises), otherwise kBrokenData. GIF and TIFF are left to
// their decoders.
int CheckComplete(ImageFormat format, const uint8_t* data, size_t size);

}  // namespace pixlode
