// JPEG quality and Huffman tables, PNG interlacing: the values under the
// settings key, read when a writer runs. Each test starts from an empty key and leaves none.
#include "pixlode_host.h"
#include "test_support.h"
#include "file_helpers.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace codec_test {
namespace {

using testing_support::SetRegistryDword;

void Unset(const char* name) { RegDeleteKeyValueA(HKEY_CURRENT_USER, kSettingsKey, name); }

struct Written {
    std::vector<uint8_t> bytes;
    DecodedDib picture;
};

Written WriteJpeg(const SourceDib& source, const testing_support::TempFolder& folder, const std::string& name) {
    Written out;
    const std::string path = folder / name;
    EXPECT_EQ(Library().codec->SaveJpeg(path.c_str(), 0, source.header(), source.bits.data()), 0);
    out.bytes = ReadFileBytes(path);
    EXPECT_EQ(DecodeMemory(out.bytes, out.picture), 0);
    return out;
}

TEST(Jpeg, Quality95KeepsANaturalPictureAbove40dB) {
    const testing_support::ScopedRegistryKey settings(kSettingsKey);
    SetRegistryDword(kSettingsKey, "JpegQuality", 95);
    const auto source = MakeNaturalPicture(320, 240);
    testing_support::TempFolder folder;
    const Written jpeg = WriteJpeg(*source, folder, "photo.jpg");
    ASSERT_EQ(jpeg.picture.header()->bmiHeader.biBitCount, 24);
    const double psnr = Psnr(DibView(*source), DibView(jpeg.picture));
    EXPECT_GE(psnr, 40.0);
    RecordProperty("psnr_db", std::to_string(psnr));
}

TEST(Jpeg, GreyPalettePictureBecomesGreyJpeg) {
    const testing_support::ScopedRegistryKey settings(kSettingsKey);
    SetRegistryDword(kSettingsKey, "JpegQuality", 95);
    const auto source = MakeGrayPicture(200, 150);
    testing_support::TempFolder folder;
    const Written jpeg = WriteJpeg(*source, folder, "grey.jpg");
    const DibView decoded(jpeg.picture);
    ASSERT_EQ(decoded.bitCount(), 8);
    for (uint32_t i = 0; i < decoded.paletteCount(); ++i) {
        const RGBQUAD c = decoded.palette()[i];
        ASSERT_TRUE(c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue) << "entry " << i;
    }
    EXPECT_GE(Psnr(DibView(*source), decoded), 40.0);
}

// Each write reads the settings afresh; a value out of range counts as the
// default quality, 90.
TEST(Jpeg, QualityIsReadAtEachWrite) {
    const testing_support::ScopedRegistryKey settings(kSettingsKey);
    const auto source = MakeNaturalPicture(320, 240);
    testing_support::TempFolder folder;
    SetRegistryDword(kSettingsKey, "JpegQuality", 95);
    const Written high = WriteJpeg(*source, folder, "high.jpg");
    SetRegistryDword(kSettingsKey, "JpegQuality", 20);
    const Written low = WriteJpeg(*source, folder, "low.jpg");
    EXPECT_LT(low.bytes.size() * 2, high.bytes.size());
    EXPECT_LT(Psnr(DibView(*source), DibView(low.picture)),
              Psnr(DibView(*source), DibView(high.picture)));

    SetRegistryDword(kSettingsKey, "JpegQuality", 90);
    const Written ninety = WriteJpeg(*source, folder, "ninety.jpg");
    Unset("JpegQuality");
    EXPECT_EQ(WriteJpeg(*source, folder, "unset.jpg").bytes, ninety.bytes);
    SetRegistryDword(kSettingsKey, "JpegQuality", 0);
    EXPECT_EQ(WriteJpeg(*source, folder, "zero.jpg").bytes, ninety.bytes);
    SetRegistryDword(kSettingsKey, "JpegQuality", 500);
    EXPECT_EQ(WriteJpeg(*source, folder, "too_high.jpg").bytes, ninety.bytes);
}

// Sizes that are no whole number of 8- or 16-pixel blocks, with chroma at
// full resolution (quality 90 and up) and halved (below), with either kind
// of Huffman table: the blocks past the edge are filled from the picture's
// last column and row, so a smooth picture stays smooth to its edge.
TEST(Jpeg, OddSizesInBothChromaModes) {
    const testing_support::ScopedRegistryKey settings(kSettingsKey);
    testing_support::TempFolder folder;
    for (const DWORD optimize : {0u, 1u})
        for (const DWORD quality : {95u, 60u}) {
            SetRegistryDword(kSettingsKey, "JpegQuality", quality);
            SetRegistryDword(kSettingsKey, "JpegOptimizeHuffman", optimize);
            for (const auto& [width, height] :
                 {std::pair{1, 1}, {7, 3}, {17, 9}, {33, 31}, {250, 3}}) {
                const auto source = MakeSmoothPicture(width, height);
                const Written jpeg = WriteJpeg(*source, folder, "odd.jpg");
                const DibView decoded(jpeg.picture);
                ASSERT_EQ(decoded.width(), width);
                ASSERT_EQ(decoded.height(), height);
                EXPECT_GE(Psnr(DibView(*source), decoded), 38.0)
                    << width << "x" << height << " at quality " << quality << ", optimised "
                    << optimize;
            }
        }
}

// Tables made for the picture change how the same coefficients are coded,
// nothing else: the decoded pixels are the very same, the file smaller.
// A flat picture uses a single symbol per table; the noise at quality 100
// uses nearly all of them, with the longest codes.
TEST(Jpeg, OptimizedTablesChangeOnlyTheCoding) {
    const testing_support::ScopedRegistryKey settings(kSettingsKey);
    testing_support::TempFolder folder;
    struct Case {
        const char* name;
        std::unique_ptr<SourceDib> picture;
        DWORD quality;
    };
    auto flat = MakeDib(DibShape{24, BI_RGB, false, 64, 48});
    std::fill(flat->bits.data(), flat->bits.data() + flat->bits.size(), uint8_t{0x80});
    Case cases[] = {{"natural q90", MakeNaturalPicture(320, 240), 90},
                    {"natural q50", MakeNaturalPicture(320, 240), 50},
                    {"grey", MakeGrayPicture(200, 150), 90},
                    {"flat", std::move(flat), 75},
                    {"noise q100", MakeDib(DibShape{24, BI_RGB, false, 160, 120}), 100}};
    for (const Case& c : cases) {
        SetRegistryDword(kSettingsKey, "JpegQuality", c.quality);
        SetRegistryDword(kSettingsKey, "JpegOptimizeHuffman", 0);
        const Written standard = WriteJpeg(*c.picture, folder, "standard.jpg");
        SetRegistryDword(kSettingsKey, "JpegOptimizeHuffman", 1);
        const Written optimized = WriteJpeg(*c.picture, folder, "optimized.jpg");
        EXPECT_EQ(optimized.picture.info, standard.picture.info) << c.name;
        EXPECT_TRUE(optimized.picture.bits == standard.picture.bits) << c.name;
        EXPECT_LT(optimized.bytes.size(), standard.bytes.size()) << c.name;
    }
}

// Adam7 at every depth the writer keeps, and at sizes that leave some of
// its seven passes empty (1x1 has only the first, 3x2 five of them).
TEST(Png, InterlaceSettingIsFollowed) {
    const testing_support::ScopedRegistryKey settings(kSettingsKey);
    testing_support::TempFolder folder;
    const DibShape shapes[] = {{24, BI_RGB, false, 61, 45}, {1, BI_RGB, false, 61, 45},
                               {4, BI_RGB, true, 13, 11},   {8, BI_RGB, false, 61, 45},
                               {32, BI_RGB, false, 29, 17}, {24, BI_RGB, false, 1, 1},
                               {4, BI_RGB, false, 3, 2},    {1, BI_RGB, false, 9, 1}};
    for (const DibShape& shape : shapes) {
        const auto source = MakeDib(shape);
        for (const DWORD interlace : {1u, 0u}) {
            SetRegistryDword(kSettingsKey, "PngInterlace", interlace);
            const std::string path = folder / ("picture" + std::to_string(interlace) + ".png");
            ASSERT_EQ(
                Library().codec->SavePng(path.c_str(), 0, source->header(), source->bits.data()), 0);
            const std::vector<uint8_t> bytes = ReadFileBytes(path);
            ASSERT_GT(bytes.size(), 29u);
            EXPECT_EQ(bytes[28], interlace) << "IHDR interlace method";
            DecodedDib decoded;
            ASSERT_EQ(DecodeMemory(bytes, decoded), 0);
            const DibView a(*source), b(decoded);
            ASSERT_EQ(b.bitCount(), shape.bitCount);
            for (int32_t y = 0; y < a.height(); ++y)
                for (int32_t x = 0; x < a.width(); ++x)
                    ASSERT_EQ(a.RawAt(x, y), b.RawAt(x, y))
                        << shape.bitCount << " bits " << shape.width << "x" << shape.height
                        << ", interlace " << interlace << ", at " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace codec_test
