/*
 * Decodes the fields into a local BmpHeader and copies it to the caller's only after the last
 * check, so a broken file leaves header untouched. Each length is compared with what is readable
 * before the bytes behind it are touched, and the order of the checks keeps the unsigned
 * subtractions from wrapping. Pixel rows are not read here, only measured against the file's size.
 */
#include "bmp_header.h"

#include "byte_order.h"
#include "dib_layout.h"
#include "susie_plugin.h"

#include <algorithm>

namespace pixlode {
namespace {

constexpr uint32_t kMaskBytes = 12;  // three masks after a plain 40-byte header

}  // namespace

int ReadBmpHeader(const uint8_t* data, size_t available, uint64_t fileSize,
                  BmpHeader& header) {
    const uint64_t readable = std::min<uint64_t>(available, fileSize);
    // The 4 extra bytes are the info header's own size field, at offsets 14 to 17, so 18 bytes
    // must be readable.
    if (readable < kBmpFileHeaderBytes + 4) return susie::kBrokenData;
    BmpHeader h;
    h.pixelOffset = Le32(data + 10);
    h.infoSize = Le32(data + 14);
    if (h.infoSize < kBmpCoreHeaderBytes || h.infoSize > readable - kBmpFileHeaderBytes)
        return susie::kBrokenData;
    const uint8_t* info = data + kBmpFileHeaderBytes;
    int64_t height = 0;
    if (h.Core()) {
        h.width = Le16(info + 4);
        height = Le16(info + 6);  // always bottom-up
        h.bitCount = Le16(info + 10);
    } else {
        // Sizes from 13 to 39 are neither kind of header, and the reads below go up to byte 35 of
        // it.
        if (h.infoSize < sizeof(BITMAPINFOHEADER)) return susie::kBrokenData;
        h.width = static_cast<int32_t>(Le32(info + 4));
        height = static_cast<int32_t>(Le32(info + 8));
        h.bitCount = Le16(info + 14);
        h.compression = Le32(info + 16);
        h.xPelsPerMeter = static_cast<int32_t>(Le32(info + 24));
        h.yPelsPerMeter = static_cast<int32_t>(Le32(info + 28));
        h.colorsUsed = Le32(info + 32);
    }
    h.paletteOffset = kBmpFileHeaderBytes + h.infoSize;
    if (h.compression == BI_BITFIELDS) {
        if (h.infoSize == sizeof(BITMAPINFOHEADER)) {
            if (readable - h.paletteOffset < kMaskBytes) return susie::kBrokenData;
            for (int i = 0; i < 3; ++i) h.masks[i] = Le32(data + h.paletteOffset + 4 * i);
            h.paletteOffset += kMaskBytes;
        } else {
            // The later headers hold the masks (the alpha mask from 56 bytes on).
            const int count = h.infoSize >= 56 ? 4 : h.infoSize >= 52 ? 3 : 0;
            // The masks start at byte 40 of the info header, so three end at 52 and four at 56.
            // Between 41 and 51 bytes none is read and the masks stay zero.
            for (int i = 0; i < count; ++i) h.masks[i] = Le32(info + 40 + 4 * i);
        }
    }
    if (h.pixelOffset > fileSize) return susie::kBrokenData;
    h.topDown = height < 0;
    // height has 64 bits, so negating -2147483648 does not overflow.
    if (height < 0) height = -height;
    if (h.width <= 0 || height == 0 || h.width > kMaxDimension || height > kMaxDimension)
        return susie::kBrokenData;
    h.height = static_cast<int32_t>(height);
    // The offset check above keeps the subtraction from wrapping. For 3 x 2 pixels of 24 bits, a
    // row holds 9 bytes and is padded to 12, so 12 + 9 = 21 bytes must follow pixelOffset.
    if (h.Uncompressed() && (h.bitCount < 1 || h.bitCount > 32 ||
                             h.PixelBytesNeeded() > fileSize - h.pixelOffset))
        return susie::kBrokenData;
    header = h;
    return susie::kSuccess;
}

}  // namespace pixlode
