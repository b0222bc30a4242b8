/*
 * Builds PNG, TIFF and GIF files in memory, front to back, with zlib used only for the PNG's
 * compression and checksums. The Put helpers append numbers to a growing vector, big-endian for
 * PNG and little-endian for TIFF. A TIFF points ahead to data not yet written, so its offsets are
 * worked out from fixed sizes and the bytes must then follow in exactly that order. The samples of
 * a DeepPicture must number width * height * channels.
 */
#include "deep_pictures.h"

#include <zlib.h>

#include <stdexcept>
#include <string_view>

namespace codec_test {
namespace {

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

// The length counts the data alone but the checksum covers type and data, which is why start is
// taken after the length has gone in.
void PutChunk(std::vector<uint8_t>& png, std::string_view type, const std::vector<uint8_t>& data) {
    PutBe32(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
    PutBe32(png, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> DeepPng(const DeepPicture& picture) {
    // Index 0 is a filler that lets the channel count index directly; channels must be 1 to 4.
    static const uint8_t kColourType[] = {0, 0, 4, 2, 6};  // by channel count
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBe32(header, static_cast<uint32_t>(picture.width));
    PutBe32(header, static_cast<uint32_t>(picture.height));
    header.insert(header.end(), {16, kColourType[picture.channels], 0, 0, 0});
    PutChunk(png, "IHDR", header);

    // Each row: filter type 0 (none), then the samples most significant byte first.
    std::vector<uint8_t> rows;
    // In samples, not bytes: a row of 3 RGB pixels has 9 samples and takes 1 + 18 bytes in rows.
    const size_t perRow = static_cast<size_t>(picture.width) * picture.channels;
    for (int32_t y = 0; y < picture.height; ++y) {
        rows.push_back(0);
        for (size_t i = 0; i < perRow; ++i) {
            const uint16_t sample = picture.samples[y * perRow + i];
            rows.push_back(static_cast<uint8_t>(sample >> 8));
            rows.push_back(static_cast<uint8_t>(sample));
        }
    }
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(rows.size())));
    // Goes into compress as the room available and comes back as the length used; the resize below
    // keeps the unused tail out of the chunk.
    uLongf packedSize = static_cast<uLongf>(packed.size());
    if (compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size())) != Z_OK)
        throw std::runtime_error("zlib compress failed");
    packed.resize(packedSize);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

std::vector<uint8_t> DeepTiff(const DeepPicture& picture, bool associatedAlpha) {
    const bool alpha = picture.channels == 2 || picture.channels == 4;
    // Must equal the number of entry calls below, since the offsets rest on it too.
    const uint32_t entries = alpha ? 11 : 10;
    // 134 without alpha (8 + 2 + 120 + 4) and 146 with it, which puts the strip at 140 for RGB and
    // at 154 for RGB with alpha.
    const uint32_t bitsAt = 8 + 2 + entries * 12 + 4;  // after the directory
    const uint32_t stripAt = bitsAt + 2 * static_cast<uint32_t>(picture.channels);
    const uint32_t stripBytes = static_cast<uint32_t>(picture.samples.size() * 2);

    std::vector<uint8_t> tiff = {'I', 'I', 42, 0};
    PutLe32(tiff, 8);
    PutLe16(tiff, entries);
    const auto entry = [&tiff](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        PutLe16(tiff, tag);
        PutLe16(tiff, type);
        PutLe32(tiff, count);
        PutLe32(tiff, value);  // a short sits in the first two bytes, little-endian
    };
    const uint16_t kShort = 3, kLong = 4;
    const auto channels = static_cast<uint32_t>(picture.channels);
    // TIFF wants entries in ascending order of tag, so a new one has to go in at its place.
    entry(256, kLong, 1, static_cast<uint32_t>(picture.width));
    entry(257, kLong, 1, static_cast<uint32_t>(picture.height));
    // Up to two shorts sit in the entry itself, more where bitsAt points.
    entry(258, kShort, channels, channels == 1 ? 16 : channels == 2 ? 0x00100010 : bitsAt);
    entry(259, kShort, 1, 1);                      // no compression
    entry(262, kShort, 1, channels <= 2 ? 1 : 2);  // grey with black 0, or RGB
    entry(273, kLong, 1, stripAt);
    entry(277, kShort, 1, channels);
    entry(278, kLong, 1, static_cast<uint32_t>(picture.height));  // one strip
    entry(279, kLong, 1, stripBytes);
    entry(284, kShort, 1, 1);  // samples of a pixel side by side
    if (alpha) entry(338, kShort, 1, associatedAlpha ? 1 : 2);
    PutLe32(tiff, 0);  // no further directory
    // Written even for one or two channels, whose entry already holds the depths, because stripAt
    // counts these bytes in every case.
    for (uint32_t i = 0; i < channels; ++i) PutLe16(tiff, 16);
    for (const uint16_t sample : picture.samples) PutLe16(tiff, sample);
    return tiff;
}

std::vector<uint8_t> TinyGif() {
    return {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00,
            0x00, 0x00, 0x00, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02,
            0x02, 0x44, 0x01, 0x00, 0x3B};
}

std::vector<uint8_t> TinyTiff() {
    // These 10 bytes, 10 entries of 12 and 4 zero bytes make 134, where the depths go; their 6
    // bytes bring the strip to 140. One more entry would move both offsets by 12.
    std::vector<uint8_t> t = {'I', 'I', 0x2A, 0, 8, 0, 0, 0, 10, 0};
    auto entry = [&t](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        PutLe16(t, tag);
        PutLe16(t, type);
        PutLe32(t, count);
        PutLe32(t, value);
    };
    const uint16_t kShort = 3, kLong = 4;
    entry(256, kShort, 1, 2);    // width
    entry(257, kShort, 1, 2);    // height
    entry(258, kShort, 3, 134);  // bits per sample, at 134
    entry(259, kShort, 1, 1);    // no compression
    entry(262, kShort, 1, 2);    // RGB
    entry(273, kLong, 1, 140);   // strip at 140
    entry(277, kShort, 1, 3);    // samples per pixel
    entry(278, kShort, 1, 2);    // rows per strip
    entry(279, kLong, 1, 12);    // strip bytes
    entry(284, kShort, 1, 1);    // chunky
    t.insert(t.end(), {0, 0, 0, 0, 8, 0, 8, 0, 8, 0});
    t.insert(t.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    return t;
}

}  // namespace codec_test
