#include "bmp_reader.h"

#include "dib_layout.h"
#include "picture_blocks.h"
#include "resolution.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pixlode {
namespace {

// The masks of the BI_BITFIELDS pictures read directly, each the same
// pixels as a BI_RGB picture of its depth, or (5-6-5) a DIB with the same
// masks, or (red first) a BI_RGB picture once red and blue trade places:
// red, green, blue, alpha.
struct StandardMasks {
    int bitCount;
    uint32_t masks[4];
    bool is565;
    bool redFirst;
};
constexpr StandardMasks kStandardMasks[] = {
    {16, {0x7C00, 0x03E0, 0x001F, 0}, false, false},
    {16, {0xF800, 0x07E0, 0x001F, 0}, true, false},
    {32, {0xFF0000, 0xFF00, 0xFF, 0}, false, false},
    {32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, false, false},
    // The platform decoder of 64-bit Wine reads a bottom-up picture of
    // these masks from 4 GiB past its rows and crashes: it is read here.
    {32, {0xFF, 0xFF00, 0xFF0000, 0}, false, true},
};

// The header sizes read directly: the core header, BITMAPINFOHEADER, V4
// and V5 (the platform decoder takes no other).
bool DirectHeaderSize(uint32_t size) {
    return size == kBmpCoreHeaderBytes || size == sizeof(BITMAPINFOHEADER) ||
           size == sizeof(BITMAPV4HEADER) || size == sizeof(BITMAPV5HEADER);
}

bool DirectDepth(const BmpHeader& h) {
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24: return true;
    case 16:
    case 32: return !h.Core();
    default: return false;
    }
}

// Whether the pixels need no more than copying (or trading red and blue),
// and then whether they are 5-6-5 or red first.
bool DirectPixels(const BmpHeader& h, DirectBmp& plan) {
    plan.bitfields565 = plan.redFirst = false;
    if (!DirectHeaderSize(h.infoSize) || !DirectDepth(h)) return false;
    if (h.compression == BI_RGB) return true;
    if (h.compression != BI_BITFIELDS) return false;
    for (const StandardMasks& standard : kStandardMasks) {
        if (standard.bitCount == h.bitCount &&
            std::equal(std::begin(standard.masks), std::end(standard.masks), h.masks)) {
            plan.bitfields565 = standard.is565;
            plan.redFirst = standard.redFirst;
            return true;
        }
    }
    return false;
}

// The colour table as the platform decoder reads it: 2^n entries after a
// core header (three bytes each), else the header's count of colours used
// (2^n for 0, never more), four bytes each. False when the file does not
// hold them.
bool ReadPalette(const BmpHeader& h, const uint8_t* head, size_t headSize, DirectBmp& plan) {
    const uint32_t most = 1u << h.bitCount;
    const uint32_t count = h.Core() || h.colorsUsed == 0 ? most : std::min(h.colorsUsed, most);
    const size_t entryBytes = h.Core() ? 3 : 4;
    if (h.paletteOffset > headSize || count * entryBytes > headSize - h.paletteOffset)
        return false;
    const uint8_t* entry = head + h.paletteOffset;
    for (uint32_t i = 0; i < count; ++i, entry += entryBytes)
        plan.palette[i] = RGBQUAD{entry[0], entry[1], entry[2], 0};
    plan.paletteCount = count;
    return true;
}

// The resolution as the platform decoder gives it: 96 dots per inch where
// the header has none (a core header, or either value 0).
void ReadResolution(const BmpHeader& h, DirectBmp& plan) {
    if (h.Core() || h.xPelsPerMeter == 0 || h.yPelsPerMeter == 0) {
        plan.dpiX = plan.dpiY = 96.0;
    } else {
        plan.dpiX = h.xPelsPerMeter * 0.0254;
        plan.dpiY = h.yPelsPerMeter * 0.0254;
    }
}

// The file's rows into rows (stride * height bytes), bottom-up. present is
// how many pixel bytes the file holds (at least all but the last row's
// padding); the rest is zeroed.
int ReadRows(PictureInput& input, const BmpHeader& h, uint64_t present, uint8_t* rows) {
    const size_t stride = static_cast<size_t>(h.Stride());
    const size_t height = static_cast<size_t>(h.height);
    if (!h.topDown) {
        // The file's order is the DIB's: one read.
        const size_t imageSize = stride * height;
        const size_t have = static_cast<size_t>(std::min<uint64_t>(present, imageSize));
        if (const int result = input.Read(h.pixelOffset, rows, have); result != susie::kSuccess)
            return result;
        std::memset(rows + have, 0, imageSize - have);
        return susie::kSuccess;
    }
    // Top-down: a run of the file's rows is read into the place the run
    // takes in the DIB, then turned round there, while it is still in the
    // cache.
    const size_t rowsPerRun = std::max<size_t>(1, (256u << 10) / stride);
    for (size_t first = 0; first < height;) {
        const size_t count = std::min(rowsPerRun, height - first);
        uint8_t* run = rows + (height - first - count) * stride;
        const uint64_t from = static_cast<uint64_t>(first) * stride;
        const size_t want = count * stride;
        const size_t have = static_cast<size_t>(std::min<uint64_t>(want, present - from));
        if (const int result = input.Read(h.pixelOffset + from, run, have);
            result != susie::kSuccess)
            return result;
        std::memset(run + have, 0, want - have);
        ReverseRows(run, count, stride);
        first += count;
    }
    return susie::kSuccess;
}

// Four-byte pixels red first into the DIB's order, blue first; the fourth
// byte stays, as the platform decoder keeps it.
void SwapRedAndBlue(uint8_t* rows, size_t size) {
    for (size_t i = 0; i + 4 <= size; i += 4) std::swap(rows[i], rows[i + 2]);
}

}  // namespace

int PlanBmp(const uint8_t* head, size_t headSize, uint64_t fileSize, BmpRoute& route,
            DirectBmp& plan) {
    route = BmpRoute::kPlatform;
    DirectBmp out;
    if (const int result = ReadBmpHeader(head, headSize, fileSize, out.header);
        result != susie::kSuccess)
        return result;
    const BmpHeader& h = out.header;
    if (!DirectPixels(h, out)) return susie::kSuccess;
    if (h.bitCount <= 8 && !ReadPalette(h, head, headSize, out)) return susie::kSuccess;
    if (h.Stride() * static_cast<uint64_t>(h.height) > kMaxImageBytes) return susie::kSuccess;
    ReadResolution(h, out);
    plan = out;
    route = BmpRoute::kDirect;
    return susie::kSuccess;
}

void DirectBmpInfo(const DirectBmp& plan, susie::PictureInfoRecord& info) {
    info = {};
    info.width = plan.header.width;
    info.height = plan.header.height;
    info.x_density = DensityOf(plan.dpiX);
    info.y_density = DensityOf(plan.dpiY);
    info.colorDepth = static_cast<int16_t>(plan.header.bitCount);
    info.hInfo = nullptr;
}

int ReadDirectBmp(PictureInput& input, const DirectBmp& plan, HLOCAL& infoHandle,
                  HLOCAL& bitsHandle) {
    const BmpHeader& h = plan.header;
    const size_t imageSize = static_cast<size_t>(h.Stride() * static_cast<uint64_t>(h.height));
    DecodedShape shape;
    shape.width = h.width;
    shape.height = h.height;
    shape.bitCount = h.bitCount;
    shape.bitfields565 = plan.bitfields565;
    shape.imageSize = imageSize;
    shape.dpiX = plan.dpiX;
    shape.dpiY = plan.dpiY;
    shape.palette = plan.palette;
    shape.paletteCount = plan.paletteCount;
    // Every byte of the rows is written or cleared afterwards: no need to
    // have them zeroed first.
    return HandOverPicture(shape, false, [&](uint8_t* rows) {
        const uint64_t present = input.size() - h.pixelOffset;
        if (const int result = ReadRows(input, h, present, rows); result != susie::kSuccess)
            return result;
        if (plan.redFirst) SwapRedAndBlue(rows, imageSize);
        return static_cast<int>(susie::kSuccess);
    }, infoHandle, bitsHandle);
}

}  // namespace pixlode
