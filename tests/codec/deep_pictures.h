// Pictures made byte by byte as other programs write them, since the
// library's own writers never produce them: of 16 bits a sample (a PNG and
// an uncompressed TIFF), and the smallest GIF and 8-bit TIFF.
#pragma once

#include <cstdint>
#include <vector>

namespace codec_test {

// Samples channel after channel, pixel after pixel, the top row first:
// grey (1 channel), grey and alpha (2), red, green, blue (3), and alpha (4).
struct DeepPicture {
    int32_t width = 0;
    int32_t height = 0;
    int channels = 3;
    std::vector<uint16_t> samples;

    uint16_t At(int32_t x, int32_t y, int channel) const {
        return samples[(static_cast<size_t>(y) * width + x) * channels + channel];
    }
};

std::vector<uint8_t> DeepPng(const DeepPicture& picture);
// Grey, RGB or RGB with alpha; associatedAlpha marks the colour as
// premultiplied by it.
std::vector<uint8_t> DeepTiff(const DeepPicture& picture, bool associatedAlpha);

// One pixel of the first of two colours (red, blue).
std::vector<uint8_t> TinyGif();
// 2x2 uncompressed RGB: red, green / blue, white.
std::vector<uint8_t> TinyTiff();

}  // namespace codec_test
