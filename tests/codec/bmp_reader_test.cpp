// BMP files read directly come out exactly as the platform decoder path
// makes them (header, colour table, rows and picture information), from
// memory and from a file at an offset; the kinds left to the platform
// decoder still decode.
#include "bmp_reader.h"
#include "decoded_blocks.h"
#include "file_helpers.h"
#include "picture_decoder.h"
#include "picture_input.h"
#include "test_pictures.h"
#include "test_support.h"
#include "wic_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace codec_test {
namespace {

// Builds BMP files of many layouts in memory and checks that reading them gives, byte for byte,
// the blocks the WIC decoder gives. A BmpKind describes one layout, and WriteBmp turns it into
// file bytes whose random content is seeded by the kind's name, so a failure can be repeated. The
// test asks PlanBmp for the route, takes reference blocks from ThroughPlatform, and compares them
// with Decode from memory and from a file at an offset. Take copies the decoder's handles into
// Blocks and frees them. The last test cuts off one padding byte and uses the uncut file as
// reference.
struct BmpKind {
    const char* name;
    int bitCount;
    int32_t width;
    int32_t height;  // negative: top-down
    uint32_t infoSize = 40;  // 12: the OS/2 core header
    uint32_t compression = BI_RGB;
    std::array<uint32_t, 4> masks = {};  // red, green, blue, alpha
    uint32_t colorsUsed = 0;
    std::array<int32_t, 2> pelsPerMeter = {2835, 2835};
    uint32_t gap = 0;     // bytes between the colour table and the rows
    bool direct = true;   // false: left to the platform decoder
};

// googletest finds this by argument-dependent lookup and shows the name in failure messages
// instead of a dump of the struct's bytes.
void PrintTo(const BmpKind& kind, std::ostream* os) { *os << kind.name; }

// A 5-6-5 split: red in bits 11 to 15, green in 5 to 10, blue in 0 to 4. The fourth mask of each
// set is alpha, and 0 means none.
constexpr std::array<uint32_t, 4> k565 = {0xF800, 0x07E0, 0x001F, 0};
constexpr std::array<uint32_t, 4> k555 = {0x7C00, 0x03E0, 0x001F, 0};
constexpr std::array<uint32_t, 4> kBgr = {0xFF0000, 0xFF00, 0xFF, 0};
constexpr std::array<uint32_t, 4> kBgra = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
constexpr std::array<uint32_t, 4> kRgb = {0xFF, 0xFF00, 0xFF0000, 0};

// Widths are odd where it matters, so that rows have padding and the last
// byte of a 1- or 4-bit row has spare bits; the file's padding and spare
// bits are random, as are the colour table's reserved bytes.
const BmpKind kKinds[] = {
    {"bits1", 1, 37, 23},
    {"bits1_top_down_one_wide", 1, 1, -5},
    {"bits4_five_colours", 4, 37, 23, 40, BI_RGB, {}, 5},
    {"bits4_top_down", 4, 3, -7},
    {"bits8", 8, 37, 23},
    {"bits8_more_colours_than_fit_and_a_gap", 8, 37, 23, 40, BI_RGB, {}, 1000, {2835, 2835}, 100},
    {"bits8_v5_top_down", 8, 38, -9, 124, BI_RGB, {}, 200},
    {"bits16", 16, 37, 23},
    {"bits16_565", 16, 37, 23, 40, BI_BITFIELDS, k565},
    {"bits16_555_masks_v4", 16, 37, -23, 108, BI_BITFIELDS, k555},
    {"bits24_no_resolution", 24, 37, 23, 40, BI_RGB, {}, 0, {0, 0}},
    {"bits24_top_down_odd_resolution", 24, 37, -23, 40, BI_RGB, {}, 0, {3937, 1234}},
    {"bits24_v5", 24, 37, 23, 124},
    {"bits24_one_pixel", 24, 1, 1},
    {"bits24_top_down_many_runs", 24, 301, -700},
    {"bits32", 32, 37, 23},
    {"bits32_masks", 32, 37, 23, 40, BI_BITFIELDS, kBgr},
    {"bits32_v5_alpha_top_down", 32, 37, -23, 124, BI_BITFIELDS, kBgra},
    {"core_bits1", 1, 37, 23, 12},
    {"core_bits4", 4, 37, 23, 12},
    {"core_bits8_gap", 8, 37, 23, 12, BI_RGB, {}, 0, {}, 10},
    {"core_bits24", 24, 37, 23, 12},
    {"bits32_red_first_masks", 32, 37, 23, 40, BI_BITFIELDS, kRgb},
    {"bits32_red_first_masks_v4_top_down", 32, 37, -23, 108, BI_BITFIELDS, kRgb},
    {"bits8_rle", 8, 37, 23, 40, BI_RLE8, {}, 0, {2835, 2835}, 0, false},
};

// The sequence depends on the seed alone, so the same kind name gives the same file on every run.
// Renaming a kind changes its bytes.
class Random {
public:
    explicit Random(const char* seed) {
        for (const char* p = seed; *p; ++p) state_ = state_ * 31 + static_cast<uint8_t>(*p);
    }
    uint8_t Byte() {
        state_ = state_ * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        return static_cast<uint8_t>(state_ >> 24);
    }

private:
    uint32_t state_ = 17;
};

// BMP fields are little-endian, so the low byte goes first. Bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// RLE8 rows of one-pixel runs, each ended, then the end of the picture.
std::vector<uint8_t> RleRows(int32_t width, int32_t height, Random& random) {
    // The size depends on the run pairs, not on the stride: 37 x 23 gives 23 * (37 * 2 + 2) + 2 =
    // 1750 bytes.
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) out.insert(out.end(), {1, random.Byte()});
        out.insert(out.end(), {0, 0});
    }
    out.insert(out.end(), {0, 1});
    return out;
}

std::vector<uint8_t> WriteBmp(const BmpKind& kind) {
    Random random(kind.name);
    const bool core = kind.infoSize == 12;
    const int32_t rows = std::abs(kind.height);
    // Rows are rounded up to whole 32-bit units. For 37 pixels at 24 bits: (888 + 31) / 32 = 28,
    // times 4 is 112 bytes, of which 111 are pixels and one is padding.
    const size_t stride = (static_cast<size_t>(kind.width) * kind.bitCount + 31) / 32 * 4;
    // Above 8 bits there is no colour table, so 0 also forces the entry count below to 0.
    const uint32_t most = kind.bitCount <= 8 ? 1u << kind.bitCount : 0;
    // The core header has no field for a colour count, so its table is full size. Otherwise 0
    // means a full table, and a larger count is capped: 1000 at 8 bits writes 256 entries, though
    // the header still says 1000.
    const uint32_t colours = core || kind.colorsUsed == 0 ? most : std::min(kind.colorsUsed, most);
    const size_t entryBytes = core ? 3 : 4;
    // Only the 40-byte header is followed by separate masks, three of 4 bytes. The longer headers
    // hold them inside.
    const size_t masksAfter = kind.infoSize == 40 && kind.compression == BI_BITFIELDS ? 12 : 0;
    const std::vector<uint8_t> pixels =
        kind.compression == BI_RLE8 ? RleRows(kind.width, rows, random) : [&] {
            std::vector<uint8_t> p(stride * rows);
            for (uint8_t& byte : p) byte = random.Byte();
            return p;
        }();
    // With 1000 colours asked for and a gap of 100 this is 14 + 40 + 256 * 4 + 100 = 1178. A
    // reader that computes the start of the rows from the table instead of using this field lands
    // 100 bytes early.
    const uint32_t offBits =
        static_cast<uint32_t>(14 + kind.infoSize + masksAfter + colours * entryBytes + kind.gap);

    std::vector<uint8_t> b = {'B', 'M'};
    Put32(b, static_cast<uint32_t>(offBits + pixels.size()));
    Put32(b, 0);
    Put32(b, offBits);
    Put32(b, kind.infoSize);
    if (core) {
        Put16(b, static_cast<uint32_t>(kind.width));
        Put16(b, static_cast<uint32_t>(kind.height));
        Put16(b, 1);
        Put16(b, static_cast<uint32_t>(kind.bitCount));
    } else {
        Put32(b, static_cast<uint32_t>(kind.width));
        // A negative height keeps its two's complement bits: -23 is stored as 0xFFFFFFE9.
        Put32(b, static_cast<uint32_t>(kind.height));
        Put16(b, 1);
        Put16(b, static_cast<uint32_t>(kind.bitCount));
        Put32(b, kind.compression);
        Put32(b, 12345);  // a wrong image size, which readers do not trust
        Put32(b, static_cast<uint32_t>(kind.pelsPerMeter[0]));
        Put32(b, static_cast<uint32_t>(kind.pelsPerMeter[1]));
        Put32(b, kind.colorsUsed);
        Put32(b, 0);
        if (kind.infoSize > 40) {
            for (uint32_t mask : kind.masks) Put32(b, mask);
            // The header stands at 14 + 40 + 16 = 70 bytes here; the resize adds zeros up to 122
            // for a 108-byte header or 138 for a 124-byte one.
            b.resize(14 + kind.infoSize);  // colour space and the rest: none
        }
    }
    if (masksAfter)
        for (int i = 0; i < 3; ++i) Put32(b, kind.masks[i]);
    // Table and gap are filled in one run, so the gap holds noise that would show up if it were
    // read as pixels.
    for (size_t i = 0; i < colours * entryBytes + kind.gap; ++i) b.push_back(random.Byte());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// What the platform decoder is held to: the picture itself, or for a
// red-first one the same colours written blue first with the standard
// masks (the platform decoder of 64-bit Wine crashes on the bottom-up
// red-first picture itself).
std::vector<uint8_t> PlatformReference(BmpKind kind) {
    if (kind.masks != kRgb) return WriteBmp(kind);
    kind.masks = kBgr;
    std::vector<uint8_t> bytes = WriteBmp(kind);  // the same random bytes
    const size_t offBits = bytes[10] | bytes[11] << 8 | bytes[12] << 16 | bytes[13] << 24;
    for (size_t i = offBits; i + 4 <= bytes.size(); i += 4) std::swap(bytes[i], bytes[i + 2]);
    return bytes;
}

// The file's spare bits (after a 1- or 4-bit row's last pixel) and its row
// padding are random: none of them reaches the host.
void ExpectClearRowEnds(const BmpKind& kind, const Blocks& decoded) {
    const uint64_t pixelBits = static_cast<uint64_t>(kind.width) * kind.bitCount;
    const size_t stride = (pixelBits + 31) / 32 * 4;
    const size_t whole = pixelBits / 8;
    const unsigned spare = pixelBits % 8;
    ASSERT_EQ(decoded.bits.size(), stride * std::abs(kind.height));
    for (size_t row = 0; row < decoded.bits.size() / stride; ++row) {
        const uint8_t* end = decoded.bits.data() + row * stride + whole;
        if (spare) {
            EXPECT_EQ(*end & (0xFF >> spare), 0) << "spare bits of row " << row;
            ++end;
        }
        EXPECT_TRUE(std::all_of(end, decoded.bits.data() + (row + 1) * stride, [](uint8_t b) { return b == 0; }))
            << "padding of row " << row;
    }
}

Blocks Decode(pixlode::PictureInput& input) {
    HLOCAL info = nullptr, bits = nullptr;
    const int result = pixlode::DecodePicture(input, info, bits);
    return Take(result, info, bits);
}

// The picture from memory (right before a page that may not be touched)
// and from a file, 77 bytes in.
struct Inputs {
    explicit Inputs(const std::vector<uint8_t>& bytes) : block(bytes.size()) {
        std::copy(bytes.begin(), bytes.end(), block.data());
        WriteFileBytes(path, bytes, 77);
    }
    GuardedBlock block;
    testing_support::TempFolder folder;
    // Must stay declared after folder, since members are initialised in that order and this one is
    // built from it.
    std::string path = folder / "picture.bin";

    // 0 and input opened, as the exports open it.
    int OpenMemory(pixlode::PictureInput& input) const {
        return input.Open(reinterpret_cast<LPCSTR>(block.data()), static_cast<LONG_PTR>(block.size()),
                          susie::kInputMemory);
    }
    int OpenFile(pixlode::PictureInput& input) const { return input.Open(path.c_str(), 77, 0); }
};

class BmpKinds : public testing::TestWithParam<BmpKind> {};

TEST_P(BmpKinds, DecodeAsThePlatformDecoderDoes) {
    const BmpKind& kind = GetParam();
    const std::vector<uint8_t> bytes = WriteBmp(kind);

    pixlode::BmpRoute route = pixlode::BmpRoute::kPlatform;
    pixlode::DirectBmp plan;
    ASSERT_EQ(pixlode::PlanBmp(bytes.data(), std::min<size_t>(bytes.size(), 2048), bytes.size(),
                               route, plan),
              0);
    EXPECT_EQ(route, kind.direct ? pixlode::BmpRoute::kDirect : pixlode::BmpRoute::kPlatform);

    const std::vector<uint8_t> reference = PlatformReference(kind);
    const Blocks expected = ThroughPlatform(reference);
    ASSERT_EQ(expected.result, 0);
    susie::PictureInfoRecord expectedInfo = {};
    ASSERT_EQ(pixlode::ReadPictureInfoWithWic(reference.data(), reference.size(), expectedInfo), 0);

    const Inputs inputs(bytes);
    for (const bool fromFile : {false, true}) {
        const char* how = fromFile ? "file input" : "memory input";
        {
            pixlode::PictureInput input;
            ASSERT_EQ(fromFile ? inputs.OpenFile(input) : inputs.OpenMemory(input), 0);
            const Blocks decoded = Decode(input);
            ExpectSameBlocks(expected, decoded, how);
            if (kind.compression != BI_RLE8) ExpectClearRowEnds(kind, decoded);
        }
        pixlode::PictureInput input;
        ASSERT_EQ(fromFile ? inputs.OpenFile(input) : inputs.OpenMemory(input), 0);
        susie::PictureInfoRecord info;
        std::memset(&info, 0xCC, sizeof(info));
        ASSERT_EQ(pixlode::ReadPictureInfo(input, info), 0) << how;
        EXPECT_EQ(std::memcmp(&info, &expectedInfo, sizeof(info)), 0) << how << ": picture information";
    }
}

// The kind's name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(All, BmpKinds, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<BmpKind>& info) { return info.param.name; });

// Some writers leave out the padding of the very last row. The platform
// decoder refuses such a file; read directly, it gives the whole file's
// picture.
TEST(BmpWithoutLastPadding, ReadsAsTheWholeFile) {
    // The last row in the file is the picture's top row for 23 and its bottom row for -23, so both
    // ends are covered.
    for (const int32_t height : {23, -23}) {
        const BmpKind kind = {"last_row_short", 24, 37, height};
        std::vector<uint8_t> bytes = WriteBmp(kind);
        const Blocks whole = ThroughPlatform(bytes);
        ASSERT_EQ(whole.result, 0);
        // A row is 37 * 3 = 111 bytes in a stride of 112, so the one byte removed is exactly the
        // padding.
        bytes.resize(bytes.size() - 1);

        const Inputs inputs(bytes);
        for (const bool fromFile : {false, true}) {
            pixlode::PictureInput input;
            ASSERT_EQ(fromFile ? inputs.OpenFile(input) : inputs.OpenMemory(input), 0);
            const Blocks cut = Decode(input);
            ASSERT_EQ(cut.result, 0) << height;
            EXPECT_EQ(cut.info, whole.info);
            EXPECT_EQ(cut.bits, whole.bits) << "height " << height;
        }
    }
}

}  // namespace
}  // namespace codec_test
