#include "format_signature.h"

#include "bmp_header.h"
#include "byte_order.h"
#include "susie_plugin.h"

#include <cstring>

namespace pixlode {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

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

// The headers must fit in the file, and an uncompressed picture's rows too;
// compressed pixel data is checked by its decoder as it goes.
int CheckBmp(const uint8_t* data, size_t size) {
    BmpHeader header;
    if (const int result = ReadBmpHeader(data, size, size, header); result != susie::kSuccess)
        return result;
    if (!header.Uncompressed() && header.pixelOffset >= size) return susie::kBrokenData;
    return susie::kSuccess;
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
