// The blocks a decoder hands back, copied out of local memory, for the
// tests that set one decoder path against another.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace codec_test {

struct Blocks {
    int result = -100;
    std::vector<uint8_t> info, bits;
};

// The same result, header block and rows.
void ExpectSameBlocks(const Blocks& expected, const Blocks& actual, const std::string& what);

// Takes over the handles when result is 0 (frees them), else neither.
Blocks Take(int result, HLOCAL info, HLOCAL bits);

// The platform decoder path of the library (wic_decoder.h) on a whole file.
Blocks ThroughPlatform(const std::vector<uint8_t>& bytes);

// As the library's exports decode a file from memory (picture_decoder.h):
// our own decoders first, the platform's after.
Blocks ThroughLibrary(const std::vector<uint8_t>& bytes);

// One of our own decoders (DecodeJpeg, DecodePng) on a whole file.
using OwnDecoder = int (*)(const uint8_t* data, size_t size, HLOCAL& info, HLOCAL& bits);
Blocks ThroughOwn(OwnDecoder decode, const std::vector<uint8_t>& bytes);

}  // namespace codec_test
