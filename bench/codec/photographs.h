// Photograph-like test pictures made on the spot, the same for every run:
// a sky and ground gradient, objects with shading, fine texture and grain.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace codec_bench {

struct Picture {
    std::vector<uint8_t> info;  // BITMAPINFOHEADER
    std::vector<uint8_t> bits;  // 24-bit rows, bottom-up
    const BITMAPINFO* header() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

Picture MakePhotograph(uint32_t seed, int32_t width, int32_t height);

}  // namespace codec_bench
