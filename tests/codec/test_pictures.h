// Pictures for the writers, laid out as an image plug-in's GetPicture hands
// them over, and a per-pixel view on any DIB for comparing results.
#pragma once

#include "pixlode_host.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace codec_test {

// A block whose last byte sits right before a page that may not be touched:
// a writer reading one byte past the header, colour table or rows crashes
// the test instead of passing unnoticed.
class GuardedBlock {
public:
    explicit GuardedBlock(size_t size);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    void* base_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

struct SourceDib {
    SourceDib(size_t infoSize, size_t bitsSize) : info(infoSize), bits(bitsSize) {}
    GuardedBlock info;
    GuardedBlock bits;
    BITMAPINFO* header() const { return reinterpret_cast<BITMAPINFO*>(info.data()); }
};

struct DibShape {
    int bitCount = 24;
    DWORD compression = BI_RGB;  // BI_BITFIELDS: 5-6-5 at 16 bits, B-G-R bytes at 32
    bool topDown = false;
    int32_t width = 37;  // odd, so every depth has row padding
    int32_t height = 23;
    uint32_t paletteCount = 0;  // 0: the full 2^bitCount
    bool zeroAlpha = false;     // 32 bits: leave the fourth byte 0 as most plug-ins do
};

// Deterministic random pixels (indices below paletteCount) and colours.
std::unique_ptr<SourceDib> MakeDib(const DibShape& shape);
// A photograph-like 24-bit picture: smooth gradients, a fine texture, noise.
std::unique_ptr<SourceDib> MakeNaturalPicture(int32_t width, int32_t height);
// A 24-bit picture of gentle slopes at any size: halving its chroma loses
// almost nothing, so only a fault at the block edges can spoil it.
std::unique_ptr<SourceDib> MakeSmoothPicture(int32_t width, int32_t height);
// An 8-bit picture with a grey palette and the natural picture's brightness.
std::unique_ptr<SourceDib> MakeGrayPicture(int32_t width, int32_t height);

// One pixel, each channel with its own width in bits (0: channel absent).
struct Channels {
    uint32_t value[4];  // red, green, blue, alpha
    int bits[4];
};

// Reads pixels of a DIB as the header describes it, y = 0 the top row.
class DibView {
public:
    DibView(const BITMAPINFO* info, const void* bits);
    explicit DibView(const SourceDib& dib) : DibView(dib.header(), dib.bits.data()) {}
    explicit DibView(const DecodedDib& dib) : DibView(dib.header(), dib.bits.data()) {}

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int bitCount() const { return bitCount_; }
    uint32_t paletteCount() const { return paletteCount_; }
    const RGBQUAD* palette() const { return palette_; }

    // Palette index (1-8 bits) or the pixel word (16-32 bits).
    uint32_t RawAt(int32_t x, int32_t y) const;
    Channels ChannelsAt(int32_t x, int32_t y) const;
    // Red, green, blue scaled to 8 bits.
    void RgbAt(int32_t x, int32_t y, uint8_t rgb[3]) const;

private:
    const uint8_t* Row(int32_t y) const;

    int32_t width_, height_;
    bool topDown_;
    int bitCount_;
    size_t stride_;
    const uint8_t* bits_;
    const RGBQUAD* palette_ = nullptr;
    uint32_t paletteCount_ = 0;
    uint32_t masks_[4] = {};
};

// Peak signal-to-noise ratio over the red, green and blue channels, in dB.
double Psnr(const DibView& a, const DibView& b);

}  // namespace codec_test
