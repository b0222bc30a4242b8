#include "format_signature.h"

#include "dib_layout.h"
#include "susie_plugin.h"

#include <cstring>

namespace pixlode {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// "BM" alone starts many a text; the info header behind it must look real.
bool LooksLikeBmp(const uint8_t* data, size_t size) {
    if (size < 30 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t headerSize = Le32(data + 14);
    const uint32_t offBits = Le32(data + 10);
    if (headerSize == 12) {  // OS/2 core header
        const uint16_t bitCount = Le16(data + 24);
        return Le16(data + 22) == 1 && offBits >= 26 &&
               (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24);
    }
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 &&
        headerSize != 108 && headerSize != 124)
        return false;
    const uint16_t bitCount = Le16(data + 28);
    return Le16(data + 26) == 1 && offBits >= 14 + headerSize &&
           (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
            bitCount == 24 || bitCount == 32);
}

// Chunks from the signature on, each whole, the first IHDR, the last IEND.
int CheckPng(const uint8_t* data, size_t size) {
    size_t pos = sizeof(kPngSignature);
    bool first = true;
    while (size - pos >= 12) {
        const uint32_t length = Be32(data + pos);
        if (length > 0x7FFFFFFF || length > size - pos - 12) return susie::kBrokenData;
        const uint8_t* type = data + pos + 4;
        if (first && (std::memcmp(type, "IHDR", 4) != 0 || length != 13))
            return susie::kBrokenData;
        if (std::memcmp(type, "IEND", 4) == 0) return susie::kSuccess;
        first = false;
        pos += 12 + length;
    }
    return susie::kBrokenData;
}

// Marker segments up to the first scan, then an end-of-image marker after
// it. Inside entropy-coded data 0xFF is always followed by 0x00 or a restart
// marker, so the first FF D9 found there is the real end.
int CheckJpeg(const uint8_t* data, size_t size) {
    size_t pos = 2;  // after FF D8
    bool sawFrame = false;
    while (pos < size) {
        if (data[pos] != 0xFF) return susie::kBrokenData;
        while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= size) break;
        const uint8_t marker = data[pos++];
        if (marker == 0xD9 || marker == 0xD8) return susie::kBrokenData;  // no scan yet
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (size - pos < 2) break;
        const uint16_t length = Be16(data + pos);
        if (length < 2 || length > size - pos) return susie::kBrokenData;
        if ((marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC)
            sawFrame = true;
        pos += length;
        if (marker == 0xDA) {
            if (!sawFrame) return susie::kBrokenData;
            for (const uint8_t* p = data + pos; p + 1 < data + size; ++p) {
                p = static_cast<const uint8_t*>(std::memchr(p, 0xFF, data + size - 1 - p));
                if (!p) break;
                if (p[1] == 0xD9) return susie::kSuccess;
            }
            return susie::kBrokenData;
        }
    }
    return susie::kBrokenData;
}

// Uncompressed BMP: the header's rows must all be there (the padding of
// the very last row may be missing; some writers leave it out).
int CheckBmp(const uint8_t* data, size_t size) {
    if (size < 26) return susie::kBrokenData;
    const uint32_t offBits = Le32(data + 10);
    const uint32_t headerSize = Le32(data + 14);
    if (headerSize > size - 14 || offBits > size) return susie::kBrokenData;
    int64_t width = 0, height = 0;
    uint32_t bitCount = 0, compression = 0;
    if (headerSize == 12) {
        width = Le16(data + 18);
        height = Le16(data + 20);
        bitCount = Le16(data + 24);
    } else {
        if (size < 34) return susie::kBrokenData;
        width = static_cast<int32_t>(Le32(data + 18));
        height = static_cast<int32_t>(Le32(data + 22));
        bitCount = Le16(data + 28);
        compression = Le32(data + 30);
    }
    if (height < 0) height = -height;
    if (width <= 0 || height == 0 || width > kMaxDimension || height > kMaxDimension)
        return susie::kBrokenData;
    if (compression != BI_RGB && compression != BI_BITFIELDS)
        return offBits < size ? susie::kSuccess : susie::kBrokenData;  // RLE: decoder checks
    const uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
    const uint64_t lastRow = (static_cast<uint64_t>(width) * bitCount + 7) / 8;
    const uint64_t needed = offBits + stride * static_cast<uint64_t>(height - 1) + lastRow;
    return needed <= size ? susie::kSuccess : susie::kBrokenData;
}

}  // namespace

ImageFormat IdentifyFormat(const uint8_t* data, size_t size) {
    if (!data) return ImageFormat::kUnknown;
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) return ImageFormat::kPng;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFormat::kJpeg;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return ImageFormat::kGif;
    if (size >= 4 &&
        (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0))
        return ImageFormat::kTiff;
    if (LooksLikeBmp(data, size)) return ImageFormat::kBmp;
    return ImageFormat::kUnknown;
}

int CheckComplete(ImageFormat format, const uint8_t* data, size_t size) {
    switch (format) {
    case ImageFormat::kPng: return CheckPng(data, size);
    case ImageFormat::kJpeg: return CheckJpeg(data, size);
    case ImageFormat::kBmp: return CheckBmp(data, size);
    case ImageFormat::kGif:
    case ImageFormat::kTiff: return susie::kSuccess;
    case ImageFormat::kUnknown: break;
    }
    return susie::kUnsupportedFormat;
}

}  // namespace pixlode
