// Every depth and row order a plug-in can hand over, written as BMP and as
// PNG and read back through the library's own decoder, both by file name
// and from memory.
#include "pixlode_host.h"
#include "file_helpers.h"
#include "test_support.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace codec_test {
namespace {

enum class Writer { kBmp, kPng };

struct RoundTripCase {
    const char* name;
    DibShape shape;
};

// Palettes shorter than the depth allows show that the table is kept as it
// is, not padded or replaced.
const RoundTripCase kCases[] = {
    {"1bit", {1, BI_RGB, false, 37, 23, 2}},
    {"1bit_topdown", {1, BI_RGB, true, 37, 23, 2}},
    {"4bit", {4, BI_RGB, false, 37, 23, 11}},
    {"4bit_topdown", {4, BI_RGB, true, 37, 23, 16}},
    {"8bit", {8, BI_RGB, false, 37, 23, 200}},
    {"8bit_topdown", {8, BI_RGB, true, 37, 23, 256}},
    {"16bit_555", {16, BI_RGB, false}},
    {"16bit_555_topdown", {16, BI_RGB, true}},
    {"16bit_565", {16, BI_BITFIELDS, false}},
    {"16bit_565_topdown", {16, BI_BITFIELDS, true}},
    {"24bit", {24, BI_RGB, false}},
    {"24bit_topdown", {24, BI_RGB, true}},
    {"32bit_alpha", {32, BI_RGB, false}},
    {"32bit_alpha_topdown", {32, BI_RGB, true}},
    {"32bit_bitfields", {32, BI_BITFIELDS, false}},
    {"32bit_bitfields_topdown", {32, BI_BITFIELDS, true}},
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(Writer writer, std::ostream* os) { *os << (writer == Writer::kBmp ? "BMP" : "PNG"); }

// The depth the decoder gives back for each source depth.
int ExpectedDepth(Writer writer, const DibShape& shape) {
    if (writer == Writer::kBmp || shape.bitCount <= 8) return shape.bitCount;
    return shape.bitCount == 32 ? 32 : 24;
}

void ExpectSamePalette(const DibView& source, const DibView& decoded) {
    ASSERT_EQ(decoded.paletteCount(), source.paletteCount());
    for (uint32_t i = 0; i < source.paletteCount(); ++i) {
        const RGBQUAD a = source.palette()[i], b = decoded.palette()[i];
        EXPECT_TRUE(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue)
            << "palette entry " << i;
    }
}

// Channel for channel; a 5- or 6-bit channel that came back as 8 bits must
// give its original value when reduced again.
void ExpectSamePixels(const DibView& source, const DibView& decoded, bool compareAlpha) {
    int mismatches = 0;
    for (int32_t y = 0; y < source.height(); ++y)
        for (int32_t x = 0; x < source.width(); ++x) {
            const Channels s = source.ChannelsAt(x, y), d = decoded.ChannelsAt(x, y);
            for (int i = 0; i < (compareAlpha ? 4 : 3); ++i) {
                uint32_t value = d.value[i];
                if (d.bits[i] != s.bits[i]) {
                    const uint32_t from = (1u << d.bits[i]) - 1, to = (1u << s.bits[i]) - 1;
                    value = (value * to + from / 2) / from;
                }
                if (value != s.value[i] && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << i << ": "
                                  << value << " instead of " << s.value[i];
            }
        }
    EXPECT_EQ(mismatches, 0);
}

class RoundTrip : public testing::TestWithParam<std::tuple<Writer, RoundTripCase>> {};

TEST_P(RoundTrip, ReadsBackExactly) {
    const auto& [writer, c] = GetParam();
    const auto source = MakeDib(c.shape);
    testing_support::TempFolder folder;
    // "表" ends in the byte 0x5C: the path must be taken as code page 932.
    const std::string path =
        folder / (std::string("表示_") + c.name + (writer == Writer::kBmp ? ".bmp" : ".png"));

    CodecLibrary* codec = Library().codec;
    const int written = writer == Writer::kBmp
                            ? codec->SaveBmp(path.c_str(), 0, source->header(), source->bits.data())
                            : codec->SavePng(path.c_str(), 0, source->header(), source->bits.data());
    ASSERT_EQ(written, 0);

    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    DecodedDib fromFile, fromMemory;
    ASSERT_EQ(DecodeFile(path, 0, fromFile), 0);
    ASSERT_EQ(DecodeMemory(bytes, fromMemory), 0);
    EXPECT_EQ(fromFile.info, fromMemory.info);
    EXPECT_EQ(fromFile.bits, fromMemory.bits);

    const DibView src(*source), out(fromMemory);
    ASSERT_EQ(out.width(), src.width());
    ASSERT_EQ(out.height(), src.height());
    EXPECT_GT(fromMemory.header()->bmiHeader.biHeight, 0) << "decoded rows are bottom-up";
    ASSERT_EQ(out.bitCount(), ExpectedDepth(writer, c.shape));
    if (c.shape.bitCount <= 8) {
        ExpectSamePalette(src, out);
        for (int32_t y = 0; y < src.height(); ++y)
            for (int32_t x = 0; x < src.width(); ++x)
                ASSERT_EQ(out.RawAt(x, y), src.RawAt(x, y)) << "index at " << x << "," << y;
    }
    if (writer == Writer::kBmp && c.shape.bitCount == 16) {
        EXPECT_EQ(fromMemory.header()->bmiHeader.biCompression, c.shape.compression);
    }
    ExpectSamePixels(src, out, c.shape.bitCount == 32);

    susie::PictureInfoRecord info = {};
    ASSERT_EQ(PictureInfoMemory(bytes, info), 0);
    EXPECT_EQ(info.width, src.width());
    EXPECT_EQ(info.height, src.height());
    EXPECT_EQ(info.colorDepth, out.bitCount());
    EXPECT_EQ(info.hInfo, nullptr);
}

std::string CaseName(const testing::TestParamInfo<RoundTrip::ParamType>& info) {
    return std::string(std::get<0>(info.param) == Writer::kBmp ? "Bmp_" : "Png_") +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(AllDepths, RoundTrip,
                         testing::Combine(testing::Values(Writer::kBmp, Writer::kPng),
                                          testing::ValuesIn(kCases)),
                         CaseName);

// Most plug-ins leave the fourth byte of 32-bit pictures 0; that is "no
// alpha", and the PNG must be opaque, not invisible.
TEST(PngAlpha, AllZeroAlphaIsWrittenOpaque) {
    DibShape shape{32, BI_RGB};
    shape.zeroAlpha = true;
    const auto source = MakeDib(shape);
    testing_support::TempFolder folder;
    const std::string path = folder / "opaque.png";
    ASSERT_EQ(Library().codec->SavePng(path.c_str(), 0, source->header(), source->bits.data()), 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[25], 2) << "PNG colour type RGB";
    DecodedDib decoded;
    ASSERT_EQ(DecodeMemory(bytes, decoded), 0);
    EXPECT_EQ(decoded.header()->bmiHeader.biBitCount, 24);
    ExpectSamePixels(DibView(*source), DibView(decoded), false);
}

TEST(PngAlpha, AlphaIsKept) {
    const auto source = MakeDib(DibShape{32, BI_RGB});
    testing_support::TempFolder folder;
    const std::string path = folder / "alpha.png";
    ASSERT_EQ(Library().codec->SavePng(path.c_str(), 0, source->header(), source->bits.data()), 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[25], 6) << "PNG colour type RGB with alpha";
}

// A file whose picture starts at an offset, as inside a container.
TEST(FileInput, ReadsFromTheGivenOffset) {
    const auto source = MakeDib(DibShape{8, BI_RGB, false, 37, 23, 200});
    testing_support::TempFolder folder;
    const std::string png = folder / "plain.png";
    ASSERT_EQ(Library().codec->SavePng(png.c_str(), 0, source->header(), source->bits.data()), 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(png);
    const std::string container = folder / "wrapped.bin";
    WriteFileBytes(container, bytes, 333);

    DecodedDib plain, atOffset;
    ASSERT_EQ(DecodeMemory(bytes, plain), 0);
    ASSERT_EQ(DecodeFile(container, 333, atOffset), 0);
    EXPECT_EQ(atOffset.info, plain.info);
    EXPECT_EQ(atOffset.bits, plain.bits);
    susie::PictureInfoRecord info = {};
    EXPECT_EQ(PictureInfoFile(container, 333, info), 0);
    EXPECT_EQ(info.width, 37);
}

// Indices a short colour table has no entry for: no read past the table
// (the guard page would catch it); they show black.
TEST(PaletteIndexPastTable, IsWrittenAsBlack) {
    const auto source = MakeDib(DibShape{4, BI_RGB, false, 8, 2, 3});
    source->bits.data()[0] = 0x9F;  // pixels 0 and 1: indices 9 and 15
    testing_support::TempFolder folder;
    const std::string png = folder / "short.png", jpg = folder / "short.jpg";
    ASSERT_EQ(Library().codec->SavePng(png.c_str(), 0, source->header(), source->bits.data()), 0);
    ASSERT_EQ(Library().codec->SaveJpeg(jpg.c_str(), 0, source->header(), source->bits.data()), 0);
    DecodedDib decoded;
    ASSERT_EQ(DecodeFile(png, 0, decoded), 0);
    const DibView view(decoded);
    uint8_t rgb[3];
    view.RgbAt(0, 1, rgb);  // bottom-up source: its first stored row is the lowest
    EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0);
}

// Large pictures are deflated as their rows suit: a photograph by codes
// alone, a drawn picture by matching strings, which packs it many times
// smaller. Both come back exactly.
TEST(PngDeflateMethod, SuitsThePicture) {
    const auto photo = MakeNaturalPicture(640, 480);
    auto drawn = MakeDib(DibShape{24, BI_RGB, false, 640, 480});
    {
        // A tile of random colours over and over, as patterns, text and
        // icons repeat in drawn pictures: only matching finds it again.
        const size_t stride = (640 * 3 + 3) & ~size_t{3};
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                for (int c = 0; c < 3; ++c)
                    drawn->bits.data()[static_cast<size_t>(y) * stride + 3 * static_cast<size_t>(x) + c] =
                        static_cast<uint8_t>(((x % 24) * 131 + (y % 24) * 71 + c * 37) * 2654435761u >> 24);
    }
    const struct {
        const char* name;
        const SourceDib& source;
        double mostOfRaw;  // file size against the rows' 3 bytes a pixel
    } cases[] = {{"photograph", *photo, 0.8}, {"drawn", *drawn, 0.02}};
    testing_support::TempFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder / (std::string(c.name) + ".png");
        ASSERT_EQ(Library().codec->SavePng(path.c_str(), 0, c.source.header(), c.source.bits.data()), 0);
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        EXPECT_LT(static_cast<double>(bytes.size()), c.mostOfRaw * 640 * 480 * 3) << c.name;
        DecodedDib decoded;
        ASSERT_EQ(DecodeMemory(bytes, decoded), 0) << c.name;
        ExpectSamePixels(DibView(c.source), DibView(decoded), false);
    }
}

}  // namespace
}  // namespace codec_test
