// The blocks a decoder hands back, copied out of local memory, for the
// tests that set one decoder path against another.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace codec_test {

struct Blocks {
    int result = -100;
    std::vector<uint8_t> info, bits;
};

// Takes over the handles when result is 0 (frees them), else neither.
Blocks Take(int result, HLOCAL info, HLOCAL bits);

// The platform decoder path of the library (wic_decoder.h) on a whole file.
Blocks ThroughPlatform(const std::vector<uint8_t>& bytes);

}  // namespace codec_test
