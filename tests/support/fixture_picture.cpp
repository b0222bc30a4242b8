// Pictures in the fixture format, and what a converted file holds.
#include "fixture_picture.h"

#include <cstring>

#include "fixture_format.h"
#include "test_support.h"

namespace testing_support {

// The pixels follow the header row by row with no padding: 2 x 3 pixels add 18 bytes.
std::string FixturePicture(uint16_t width, uint16_t height, uint8_t blue, uint8_t green, uint8_t red,
                           bool withPixels) {
    fixture::PictureHeader header = {};
    std::memcpy(header.magic, fixture::kPictureMagic, sizeof header.magic);
    header.width = width;
    header.height = height;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    if (!withPixels) return bytes;
    // Widened to size_t first, because two 16-bit values multiply as int, and 65535 x 65535 does
    // not fit there.
    for (size_t i = 0; i < size_t{width} * height; ++i) {
        bytes += static_cast<char>(blue);
        bytes += static_cast<char>(green);
        bytes += static_cast<char>(red);
    }
    return bytes;
}

std::string FormatOf(const std::string& path) {
    // A file that cannot be opened reads as an empty string. Comparing from position 0 is valid
    // even then and matches none of the signatures, so the answer is "?".
    std::string bytes = ReadFile(path);
    if (bytes.compare(0, 2, "BM") == 0) return "bmp";
    if (bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) return "jpg";
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0) return "png";
    return "?";
}

}  // namespace testing_support
