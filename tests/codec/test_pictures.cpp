/*
 * Builds device-independent bitmaps from fixed seeds and reads the pixels of such bitmaps back.
 * The Make functions get a header and zeroed rows from AllocateDib, then fill in the palette or
 * masks and the pixels; header and rows sit in separate guarded blocks. DibView turns a header
 * into a palette or a set of masks once, and its reads then go from the raw pixel to channels to
 * 8-bit colour, which Psnr compares.
 */
#include "test_pictures.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace codec_test {
namespace {

// Rows are padded to a multiple of 4 bytes. At 37 pixels of 24 bits that is 888 bits, (888 + 31) /
// 32 = 28 words, so 112 bytes of which 111 carry pixels.
size_t Stride(int32_t width, int bitCount) {
    return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
}

// A small deterministic generator, so every run sees the same pictures.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed) {}
    uint32_t Next() {
        // Unsigned arithmetic wraps at 2^32, which is the modulus of this generator. Its lowest
        // bits repeat after short cycles, so the shift drops eight of them and a result stays
        // below 2^24.
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

private:
    uint32_t state_;
};

std::unique_ptr<SourceDib> AllocateDib(int32_t width, int32_t height, bool topDown, int bitCount,
                                       DWORD compression, uint32_t paletteCount) {
    // The info block ends exactly with its table, three 4-byte masks or the palette, so that the
    // guard page follows the last entry.
    const size_t table = compression == BI_BITFIELDS ? 12 : paletteCount * sizeof(RGBQUAD);
    auto dib = std::make_unique<SourceDib>(sizeof(BITMAPINFOHEADER) + table,
                                           Stride(width, bitCount) * static_cast<size_t>(height));
    BITMAPINFOHEADER& h = dib->header()->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    // A negative height marks rows stored from the top down; the size of the bits above is taken
    // from the positive height.
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitCount);
    h.biCompression = compression;
    h.biSizeImage = static_cast<DWORD>(dib->bits.size());
    h.biXPelsPerMeter = 3780;  // 96 dpi
    h.biYPelsPerMeter = 3780;
    h.biClrUsed = bitCount <= 8 ? paletteCount : 0;
    return dib;
}

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0l, 255l)); }

// Brightness and colour of the photograph-like picture at (x, y).
void NaturalRgb(int32_t x, int32_t y, int32_t width, int32_t height, Random& random,
                uint8_t rgb[3]) {
    const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
    const double texture = 10.0 * std::sin(x * 0.31) * std::sin(y * 0.23);
    // Texture and noise (one draw per pixel, -3 to 3) go into the three channels alike, so they
    // change brightness more than hue. The draw also means that the order in which pixels are
    // visited is part of the picture.
    const double noise = static_cast<double>(random.Next() % 7) - 3.0;
    rgb[0] = Clamp(60 + 150 * u + 20 * std::sin(v * 5.0) + texture + noise);
    rgb[1] = Clamp(40 + 120 * v + 50 * std::cos(u * 3.0 + v * 2.0) + texture + noise);
    rgb[2] = Clamp(200 - 120 * u * v + 25 * std::sin((u + v) * 4.0) + texture + noise);
}

}  // namespace

GuardedBlock::GuardedBlock(size_t size) : size_(size) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    // Rounds up to whole pages and adds one for the guard. With 4096-byte pages, 1064 bytes need
    // one page plus the guard, and the data starts 3032 bytes into the first page.
    const size_t pages = (size + page - 1) / page + 1;
    base_ = VirtualAlloc(nullptr, pages * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!base_) throw std::bad_alloc();
    DWORD old = 0;
    uint8_t* guard = static_cast<uint8_t*>(base_) + (pages - 1) * page;
    VirtualProtect(guard, page, PAGE_NOACCESS, &old);
    // The block is pushed up against the guard, so its start is seldom page-aligned. The sizes
    // used in these tests are multiples of 4, which keeps the header's DWORD fields aligned.
    data_ = guard - size;
}

// MEM_RELEASE wants the address VirtualAlloc returned and a size of 0, which is why base_ is kept
// beside data_.
GuardedBlock::~GuardedBlock() { VirtualFree(base_, 0, MEM_RELEASE); }

std::unique_ptr<SourceDib> MakeDib(const DibShape& shape) {
    const uint32_t colours =
        shape.bitCount <= 8 ? (shape.paletteCount ? shape.paletteCount : 1u << shape.bitCount) : 0;
    auto dib = AllocateDib(shape.width, shape.height, shape.topDown, shape.bitCount, shape.compression,
                           colours);
    // Depth, compression and row order choose the seed; width, height and zeroAlpha do not.
    // Palette entries are drawn before the pixels, so a change to the number of colours moves the
    // pixel sequence as well.
    Random random(static_cast<uint32_t>(shape.bitCount * 977 + shape.compression * 31 +
                                        (shape.topDown ? 7 : 0)));
    if (shape.bitCount <= 8) {
        for (uint32_t i = 0; i < colours; ++i) {
            const uint32_t c = random.Next();
            dib->header()->bmiColors[i] = RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8),
                                                  static_cast<BYTE>(c >> 16), 0};
        }
    }
    if (shape.compression == BI_BITFIELDS) {
        const DWORD masks16[3] = {0xF800, 0x07E0, 0x001F};
        const DWORD masks32[3] = {0xFF0000, 0xFF00, 0xFF};
        std::memcpy(dib->header()->bmiColors, shape.bitCount == 16 ? masks16 : masks32, 12);
    }
    const size_t stride = Stride(shape.width, shape.bitCount);
    for (int32_t y = 0; y < shape.height; ++y) {
        uint8_t* row = dib->bits.data() + static_cast<size_t>(y) * stride;
        // The 1-bit and 4-bit cases OR their pixels into the row and need it cleared; the padding
        // bytes become 0 too.
        std::memset(row, 0, stride);
        for (int32_t x = 0; x < shape.width; ++x) {
            const uint32_t r = random.Next();
            switch (shape.bitCount) {
            // The leftmost pixel takes the highest bit: x = 10 lands in byte 1, shifted by 5. The
            // index must fit the depth, so paletteCount may not exceed 2^bitCount, or bits would
            // spill into the neighbours.
            case 1: row[x >> 3] |= static_cast<uint8_t>((r % colours) << (7 - (x & 7))); break;
            case 4: row[x >> 1] |= static_cast<uint8_t>((r % colours) << ((x & 1) ? 0 : 4)); break;
            case 8: row[x] = static_cast<uint8_t>(r % colours); break;
            case 16: {
                const uint16_t word =
                    static_cast<uint16_t>(shape.compression == BI_BITFIELDS ? r : r & 0x7FFF);
                std::memcpy(row + x * 2, &word, 2);
                break;
            }
            case 24: std::memcpy(row + x * 3, &r, 3); break;
            case 32: {
                uint32_t word = r & 0xFFFFFF;
                // Next returns only 24 bits, so the fourth byte needs a draw of its own. The
                // colours after the first pixel therefore differ between the two zeroAlpha
                // settings.
                if (!shape.zeroAlpha) word |= (random.Next() & 0xFF) << 24;
                std::memcpy(row + x * 4, &word, 4);
                break;
            }
            }
        }
    }
    return dib;
}

std::unique_ptr<SourceDib> MakeNaturalPicture(int32_t width, int32_t height) {
    auto dib = AllocateDib(width, height, false, 24, BI_RGB, 0);
    Random random(12345);
    const size_t stride = Stride(width, 24);
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up but generated from the top: at height 23, y = 0 goes to stored
        // row 22.
        uint8_t* row = dib->bits.data() + static_cast<size_t>(height - 1 - y) * stride;
        std::memset(row, 0, stride);
        for (int32_t x = 0; x < width; ++x) {
            uint8_t rgb[3];
            NaturalRgb(x, y, width, height, random, rgb);
            row[x * 3] = rgb[2];
            row[x * 3 + 1] = rgb[1];
            row[x * 3 + 2] = rgb[0];
        }
    }
    return dib;
}

std::unique_ptr<SourceDib> MakeSmoothPicture(int32_t width, int32_t height) {
    auto dib = AllocateDib(width, height, false, 24, BI_RGB, 0);
    const size_t stride = Stride(width, 24);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = dib->bits.data() + static_cast<size_t>(height - 1 - y) * stride;
        std::memset(row, 0, stride);
        for (int32_t x = 0; x < width; ++x) {
            // Neighbouring pixels differ by at most one level per channel. Clamp flattens a slope
            // that reaches 255, red from about x = 310 and green from about y = 193.
            row[x * 3] = Clamp(90 + 0.2 * (x + y));
            row[x * 3 + 1] = Clamp(120 + 0.7 * y);
            row[x * 3 + 2] = Clamp(100 + 0.5 * x);
        }
    }
    return dib;
}

std::unique_ptr<SourceDib> MakeGrayPicture(int32_t width, int32_t height) {
    auto dib = AllocateDib(width, height, false, 8, BI_RGB, 256);
    for (int i = 0; i < 256; ++i) {
        const BYTE v = static_cast<BYTE>(i);
        dib->header()->bmiColors[i] = RGBQUAD{v, v, v, 0};
    }
    Random random(777);
    const size_t stride = Stride(width, 8);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = dib->bits.data() + static_cast<size_t>(height - 1 - y) * stride;
        std::memset(row, 0, stride);
        for (int32_t x = 0; x < width; ++x) {
            uint8_t rgb[3];
            NaturalRgb(x, y, width, height, random, rgb);
            // The weights add up to 10, so the result stays within 0 to 255: (200, 100, 50) gives
            // 1250 / 10 = 125. The palette maps an index to the same grey level, so the index is
            // the brightness.
            row[x] = static_cast<uint8_t>((rgb[0] * 3 + rgb[1] * 6 + rgb[2]) / 10);
        }
    }
    return dib;
}

// The view keeps pointers to the pixels and the palette, so both blocks must outlive it. stride_
// is computed from width_ and bitCount_ and has to stay declared after them.
DibView::DibView(const BITMAPINFO* info, const void* bits)
    : width_(info->bmiHeader.biWidth),
      height_(std::abs(info->bmiHeader.biHeight)),
      topDown_(info->bmiHeader.biHeight < 0),
      bitCount_(info->bmiHeader.biBitCount),
      stride_(Stride(width_, bitCount_)),
      bits_(static_cast<const uint8_t*>(bits)) {
    const auto* table = reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize;
    if (bitCount_ <= 8) {
        palette_ = reinterpret_cast<const RGBQUAD*>(table);
        paletteCount_ = info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : 1u << bitCount_;
    } else if (info->bmiHeader.biCompression == BI_BITFIELDS) {
        std::memcpy(masks_, table, 12);
        // When the three masks fill the low 24 bits, the top byte is reported as alpha, the same
        // as for a 32-bit picture without masks.
        if (bitCount_ == 32 && (masks_[0] | masks_[1] | masks_[2]) == 0xFFFFFF)
            masks_[3] = 0xFF000000u;
    } else if (bitCount_ == 16) {
        const uint32_t m[4] = {0x7C00, 0x03E0, 0x001F, 0};
        std::memcpy(masks_, m, sizeof(m));
    } else {
        const uint32_t m[4] = {0xFF0000, 0xFF00, 0xFF, bitCount_ == 32 ? 0xFF000000u : 0};
        std::memcpy(masks_, m, sizeof(m));
    }
}

const uint8_t* DibView::Row(int32_t y) const {
    return bits_ + static_cast<size_t>(topDown_ ? y : height_ - 1 - y) * stride_;
}

uint32_t DibView::RawAt(int32_t x, int32_t y) const {
    const uint8_t* row = Row(y);
    switch (bitCount_) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: return static_cast<uint32_t>(row[x * 2] | (row[x * 2 + 1] << 8));
    case 24: return static_cast<uint32_t>(row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16));
    default: {
        uint32_t word;
        std::memcpy(&word, row + x * 4, 4);
        return word;
    }
    }
}

Channels DibView::ChannelsAt(int32_t x, int32_t y) const {
    Channels c = {};
    const uint32_t raw = RawAt(x, y);
    if (bitCount_ <= 8) {
        // An index beyond the palette reads as black instead of reading past the table.
        const RGBQUAD q = raw < paletteCount_ ? palette_[raw] : RGBQUAD{};
        c = {{q.rgbRed, q.rgbGreen, q.rgbBlue, 0}, {8, 8, 8, 0}};
        return c;
    }
    for (int i = 0; i < 4; ++i) {
        if (!masks_[i]) continue;
        // The mask gives both shift and width: with 0x07E0, a raw value of 0x0400 becomes 32 in 6
        // bits. An absent channel keeps value 0 and width 0.
        c.value[i] = (raw & masks_[i]) >> std::countr_zero(masks_[i]);
        c.bits[i] = std::popcount(masks_[i]);
    }
    return c;
}

void DibView::RgbAt(int32_t x, int32_t y, uint8_t rgb[3]) const {
    const Channels c = ChannelsAt(x, y);
    for (int i = 0; i < 3; ++i) {
        // Scales with rounding: 32 of 63 gives (32 * 255 + 31) / 63 = 130, and the largest value
        // gives 255. Red, green and blue must each have at least one bit, or max would be 0 and
        // the division fail.
        const uint32_t max = (1u << c.bits[i]) - 1;
        rgb[i] = static_cast<uint8_t>((c.value[i] * 255 + max / 2) / max);
    }
}

// The size comes from a, so b must be at least as large. A difference of 1 in every channel gives
// an error of 1 and about 48.1 dB; identical pictures give 99 in place of infinity.
double Psnr(const DibView& a, const DibView& b) {
    double squared = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x) {
            uint8_t p[3], q[3];
            a.RgbAt(x, y, p);
            b.RgbAt(x, y, q);
            for (int i = 0; i < 3; ++i) squared += (p[i] - q[i]) * (p[i] - q[i]);
        }
    const double mse = squared / (3.0 * a.width() * a.height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace codec_test
