// Pictures in the fixture image plug-in's format (fixture_format.h), for
// the tests that convert them, and what a converted file holds.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// width x height pixels of one colour (blue, green, red); without pixels,
// a header that promises rows the file does not hold.
std::string FixturePicture(uint16_t width, uint16_t height, uint8_t blue = 0x20, uint8_t green = 0x80,
                           uint8_t red = 0xE0, bool withPixels = true);

// "bmp", "jpg" or "png" by the file's first bytes; "?" for anything else.
std::string FormatOf(const std::string& path);

}  // namespace testing_support
