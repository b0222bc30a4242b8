// One decoding of a file as bytes: GetPictureInfo's answer and GetPicture's
// blocks, written by one build of the library and read by the other, so
// that the 64-bit build can be held to what the 32-bit one makes.
#pragma once

#include "susie_plugin.h"

#include <cstdint>
#include <string>

namespace codec_test {

struct Decoding {
    int32_t infoResult = -100;
    // GetPictureInfo's record in fields of one width for both builds.
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t xDensity = 0, yDensity = 0, colorDepth = 0;
    int32_t result = -100;
    std::string info, bits;  // GetPicture's blocks
};

// Both calls with file input, by name.
Decoding DecodeWith(susie::GetPictureInfoFn getPictureInfo, susie::GetPictureFn getPicture,
                    const std::string& path);

std::string Serialize(const Decoding& decoding);
// False when bytes are not a whole record.
bool Parse(const std::string& bytes, Decoding& out);

}  // namespace codec_test
