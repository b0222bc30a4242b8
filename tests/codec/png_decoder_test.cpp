// Our PNG decoder against the platform decoder path on the same files,
// made here chunk by chunk: the same header, colour table and rows byte for
// byte; what it does not take, it leaves to the platform decoder, whose
// result the library then returns.
#include "decoded_blocks.h"
#include "picture_decoder.h"
#include "picture_input.h"
#include "png_decoder.h"
#include "wic_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace codec_test {
namespace {

// Builds small PNG files in memory from a table of variations and runs each through our decoder,
// the platform decoder and the whole library. A table entry sets the header fields, optional
// chunks and deliberate damage; the chunk helpers turn it into file bytes, which all the decoders
// then share. Where our decoder is expected to take the file, its blocks and picture information
// must equal the platform's; otherwise it must decline. In both cases the library's result must
// match the platform's.
struct PngKind {
    const char* name;
    int32_t width = 37, height = 23;
    int colourType = 2;  // 0 grey, 2 RGB, 3 palette, 6 RGBA
    int depth = 8;
    int interlace = 0;
    int physUnit = -1;  // -1: no pHYs chunk
    const char* extraChunk = nullptr;  // an empty chunk of this type before the data
    size_t idatPiece = 0;  // 0: the data in one IDAT chunk
    int rowChange = 0;     // 1: a row short, 2: a row of extra data, 3: filter type 5
    bool badCrc = false;   // the data chunk's checksum off by one
    bool ours = true;      // false: left to the platform decoder
};

// Googletest finds this by argument-dependent lookup and prints the name for a failing case
// instead of the struct's raw bytes.
void PrintTo(const PngKind& s, std::ostream* os) { *os << s.name; }

// PNG integers are big-endian, so the high byte goes first: 3780 (0x0EC4) becomes 00 00 0E C4.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& b, const char* type, const std::vector<uint8_t>& body, bool badCrc = false) {
    Put32(b, static_cast<uint32_t>(body.size()));
    // Taken after the length field, because a PNG checksum covers the type and the body but not
    // the length.
    const size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), body.begin(), body.end());
    Put32(b, static_cast<uint32_t>(crc32(0, b.data() + start, static_cast<uInt>(b.size() - start))) +
                 (badCrc ? 1 : 0));
}

// Rows of random bytes, each under a filter of its own (the five in turn).
std::vector<uint8_t> MakePng(const PngKind& s) {
    const int channels = s.colourType == 0 || s.colourType == 3 ? 1 : s.colourType == 2 ? 3 : 4;
    // Exact for the depths used here, 8 and 16: 37 RGB pixels take 111 or 222 bytes. A depth below
    // 8 would need rounding up.
    const size_t rowBytes = static_cast<size_t>(s.width) * channels * s.depth / 8;
    std::vector<uint8_t> raw;
    uint32_t seed = 12345;
    // The header keeps the stated height, so with 23 rows declared the data holds 22 or 24.
    const int32_t rows = s.height - (s.rowChange == 1 ? 1 : 0) + (s.rowChange == 2 ? 1 : 0);
    for (int32_t y = 0; y < rows; ++y) {
        raw.push_back(static_cast<uint8_t>(s.rowChange == 3 && y == 3 ? 5 : y % 5));
        for (size_t i = 0; i < rowBytes; ++i) {
            // The fixed starting seed and unsigned wraparound give the same file on every run; the
            // top three bits add noise of 0 to 7. These bytes are stored as already filtered, so
            // the pixels are whatever undoing the row's filter yields.
            seed = seed * 1664525u + 1013904223u;
            // Smooth with a little noise, so that every filter has work.
            raw.push_back(static_cast<uint8_t>((i * 3 + y * 5) / 4 + (seed >> 29)));
        }
    }
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    // compress2 has replaced the upper bound with the real size; without the cut, unused bytes
    // would end up in the IDAT data.
    packed.resize(packedSize);

    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, static_cast<uint32_t>(s.width));
    Put32(ihdr, static_cast<uint32_t>(s.height));
    ihdr.insert(ihdr.end(), {static_cast<uint8_t>(s.depth), static_cast<uint8_t>(s.colourType), 0, 0,
                             static_cast<uint8_t>(s.interlace)});
    Chunk(b, "IHDR", ihdr);
    if (s.physUnit >= 0) {
        std::vector<uint8_t> phys;
        Put32(phys, 3780);
        Put32(phys, 2835);
        phys.push_back(static_cast<uint8_t>(s.physUnit));
        Chunk(b, "pHYs", phys);
    }
    if (s.colourType == 3) {
        std::vector<uint8_t> palette;
        // All 256 entries are present, so any index byte is valid; entry 10 is (10, 245, 5).
        for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
        Chunk(b, "PLTE", palette);
    }
    if (s.extraChunk) {
        // gAMA and sRGB get bodies of their proper length, filled with ones; other types stay
        // empty.
        const size_t size = !std::strcmp(s.extraChunk, "gAMA") ? 4 : !std::strcmp(s.extraChunk, "sRGB") ? 1 : 0;
        Chunk(b, s.extraChunk, std::vector<uint8_t>(size, 1));
    }
    // The zlib stream is never empty, so the step is never 0 and the loop ends. With pieces of 7
    // the last chunk may be shorter.
    const size_t piece = s.idatPiece ? s.idatPiece : packed.size();
    for (size_t at = 0; at < packed.size(); at += piece)
        Chunk(b, "IDAT",
              std::vector<uint8_t>(packed.begin() + static_cast<ptrdiff_t>(at),
                                   packed.begin() + static_cast<ptrdiff_t>(std::min(packed.size(), at + piece))),
              s.badCrc);
    Chunk(b, "IEND", {});
    return b;
}

// Calls our decoder without the library's fallback, so a refusal stays visible in the result.
Blocks Ours(const std::vector<uint8_t>& bytes) { return ThroughOwn(pixlode::DecodePng, bytes); }

// Designated initialisers must follow the field order of the struct. A capital first letter marks
// a PNG chunk as critical, which is the difference between HUGE and huGE.
const PngKind kKinds[] = {
    {.name = "rgb"},
    {.name = "rgba", .colourType = 6},
    {.name = "grey", .colourType = 0},
    {.name = "one_pixel", .width = 1, .height = 1},
    {.name = "wide_rgba_per_metre", .width = 301, .height = 9, .colourType = 6, .physUnit = 1},
    {.name = "aspect_only", .physUnit = 0},
    {.name = "data_in_small_pieces", .idatPiece = 7},
    {.name = "text_chunk", .extraChunk = "tEXt"},
    {.name = "palette", .colourType = 3, .ours = false},
    {.name = "sixteen_bits", .depth = 16, .ours = false},
    {.name = "interlaced", .interlace = 1, .ours = false},
    {.name = "gamma_left_alone", .extraChunk = "gAMA"},
    {.name = "srgb", .extraChunk = "sRGB"},
    {.name = "chromaticities", .extraChunk = "cHRM", .ours = false},
    {.name = "unknown_critical_chunk", .extraChunk = "HUGE", .ours = false},
    {.name = "unknown_ancillary_chunk", .extraChunk = "huGE"},
    {.name = "bad_checksum", .badCrc = true, .ours = false},
    {.name = "row_short", .rowChange = 1, .ours = false},
    {.name = "row_extra", .rowChange = 2, .ours = false},
    {.name = "unknown_filter", .rowChange = 3, .ours = false},
};

class PngFiles : public testing::TestWithParam<PngKind> {};

TEST_P(PngFiles, DecodeAsThePlatformDecoderDoes) {
    const PngKind& kind = GetParam();
    const std::vector<uint8_t> bytes = MakePng(kind);
    const Blocks expected = ThroughPlatform(bytes);
    const Blocks ours = Ours(bytes);
    if (kind.ours) {
        // Without this, two decoders failing alike would pass as agreement.
        ASSERT_EQ(expected.result, 0);
        ExpectSameBlocks(expected, ours, "our decoder");
        susie::PictureInfoRecord wanted = {}, got;
        // The filler makes a field that our reader leaves unset differ from the platform's record,
        // which starts as zeros.
        std::memset(&got, 0xCC, sizeof(got));
        ASSERT_EQ(pixlode::ReadPictureInfoWithWic(bytes.data(), bytes.size(), wanted), 0);
        ASSERT_EQ(pixlode::ReadPngInfo(bytes.data(), bytes.size(), got), 0);
        EXPECT_EQ(std::memcmp(&got, &wanted, sizeof(got)), 0) << "picture information";
    } else {
        EXPECT_EQ(ours.result, pixlode::kLeftToPlatform);
    }
    ExpectSameBlocks(expected, ThroughLibrary(bytes), "the library's decoding");
}

// The names become parts of test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(All, PngFiles, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<PngKind>& info) { return info.param.name; });

}  // namespace
}  // namespace codec_test
