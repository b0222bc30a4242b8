// PNG's row filters, chosen per row as libpng chooses them by default: each
// of the five filters is tried and the one whose bytes, read as signed,
// add up to the least is kept (a cheap guess at what deflate packs best).
// Sixteen bytes at a time with SSE2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixlode {

// A row's bytes with zeros in front of them (as the filters see the left of
// the first pixel) and room behind them for whole 16-byte groups.
class PngRowBuffer {
public:
    static constexpr size_t kFront = 16;
    explicit PngRowBuffer(size_t bytes) : storage_(kFront + bytes + 32, 0) {}
    uint8_t* data() { return storage_.data() + kFront; }
    const uint8_t* data() const { return storage_.data() + kFront; }

private:
    std::vector<uint8_t> storage_;
};

class PngFilter {
public:
    explicit PngFilter(size_t bytes);

    // The filtered row: its filter type byte, then bytes bytes. row and
    // prior (all zeros for the first row of a pass) are bytes long, with
    // bytesPerPixel 1..4 bytes a pixel. Valid until the next call.
    const uint8_t* Adaptive(const PngRowBuffer& row, const PngRowBuffer& prior, int bytesPerPixel);

private:
    size_t bytes_;
    std::vector<uint8_t> candidates_[5];  // filter byte, then the row, then slack
};

}  // namespace pixlode
