// Pictures through the system's imaging component (WIC): written as PNG
// files (the screenshots, and the pictures the cases open), and read back
// from the files the program wrote.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// Rows of 24-bit BGR pixels, top row first, each padded to 4 bytes: the
// layout of a top-down DIB, which the PNG encoder takes as it is.
struct Pixels {
    UINT width = 0;
    UINT height = 0;
    UINT stride = 0;
    std::vector<BYTE> bytes;
};

// Writes `pngPath` (a Windows path; the folder must exist) as a 24-bit PNG.
// False when any step fails; the file is then not to be trusted.
bool WritePng(const Pixels& pixels, const std::string& pngPath);

// Decodes the whole first frame of a picture file (any format WIC reads)
// into 24-bit BGR rows laid out as Pixels; false when the file is no
// picture or any row fails to decode.
bool ReadPicture(const std::string& path, Pixels& pixels);

}  // namespace e2e
