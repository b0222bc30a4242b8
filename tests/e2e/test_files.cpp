/*
 * Builds test inputs in memory and works out the texts expected for them. Pictures start as
 * top-down 24-bit pixels, which are then turned into BMP bytes directly or into PNG bytes by way
 * of a file on disk. Archive entries are plain records handed to the ZIP builder. The shell
 * lookups need a real file on disk, so they and the PNG path share the caller's scratch folder and
 * delete what they put there.
 */
#include "test_files.h"

#include <shellapi.h>

#include <cstdio>

namespace e2e_files {

e2e::Pixels ColourBars(UINT width, UINT height) {
    // Blue, green, red, white, as BGR bytes, each bar a quarter of the width,
    // over the top two thirds of the height: upside down, the grey is on top.
    static constexpr BYTE kBars[4][3] = {{0xE0, 0x40, 0x20}, {0x30, 0xC0, 0x30}, {0x20, 0x30, 0xE0}, {0xFF, 0xFF, 0xFF}};
    e2e::Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    // Rows are padded to a multiple of four bytes, as BMP requires: a width of 3 gives 9 bytes,
    // rounded up to 12.
    pixels.stride = (width * 3 + 3) & ~3u;
    pixels.bytes.assign(static_cast<size_t>(pixels.stride) * height, 0x80);
    for (UINT y = 0; y < height * 2 / 3; ++y) {
        for (UINT x = 0; x < width; ++x) {
            // Since x stays below width, the index stays within 0 to 3; at width 10, x = 2 gives
            // bar 0 and x = 3 gives bar 1.
            const BYTE* bar = kBars[x * 4 / width];
            BYTE* pixel = &pixels.bytes[static_cast<size_t>(y) * pixels.stride + x * 3];
            pixel[0] = bar[0];
            pixel[1] = bar[1];
            pixel[2] = bar[2];
        }
    }
    return pixels;
}

std::string BmpFile(const e2e::Pixels& pixels) {
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    const DWORD bitsSize = pixels.stride * pixels.height;
    file.bfType = 0x4D42;  // "BM"
    // 14 + 40 = 54: the pixels follow the headers directly, as 24-bit images need no palette.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bitsSize;
    info.biSize = sizeof info;
    info.biWidth = static_cast<LONG>(pixels.width);
    info.biHeight = static_cast<LONG>(pixels.height);  // positive: bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = bitsSize;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    // The test comes before the decrement, so the unsigned counter ends after row 0 and a height
    // of 0 writes no rows.
    for (UINT row = pixels.height; row-- > 0;)
        bytes.append(reinterpret_cast<const char*>(&pixels.bytes[static_cast<size_t>(row) * pixels.stride]),
                     pixels.stride);
    return bytes;
}

std::string PngFile(const e2e::Pixels& pixels, const testing_support::TempFolder& scratch) {
    const std::string path = scratch / "scratch.png";
    if (!e2e::WritePng(pixels, path)) return {};
    std::string bytes = testing_support::ReadFile(path);
    DeleteFileA(path.c_str());
    return bytes;
}

ziptest::ZipEntry Stored(const std::string& name, const std::string& data) {
    ziptest::ZipEntry entry;
    entry.name = name;
    entry.data = data;
    entry.method = ziptest::kStored;
    return entry;
}

ziptest::ZipEntry Deflated(const std::string& name, const std::string& data) {
    ziptest::ZipEntry entry = Stored(name, data);
    entry.method = ziptest::kDeflated;
    return entry;
}

std::string SmallZip(const std::string& entryName) {
    return ziptest::BuildZip({Stored(entryName, "a note")});
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string ShellTypeNameOfPath(const std::string& path) {
    SHFILEINFOA info{};
    // Without SHGFI_USEFILEATTRIBUTES the shell looks at the path itself, so it must exist; a
    // failed lookup gives an empty string.
    if (!SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_TYPENAME)) return {};
    return info.szTypeName;
}

std::string ShellTypeName(const testing_support::TempFolder& scratch, const std::string& fileName) {
    const std::string path = scratch.Write(fileName, "");
    std::string type = ShellTypeNameOfPath(path);
    DeleteFileA(path.c_str());
    return type;
}

}  // namespace e2e_files
