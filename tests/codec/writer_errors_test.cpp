// How the writers fail: a folder that is not there, a name taken by a
// folder, a header that does not describe a picture. Each gives its code and
// leaves no file behind; an existing file under the name is replaced whole.
#include "pixlode_host.h"
#include "file_helpers.h"
#include "test_support.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

namespace codec_test {
namespace {

using SaveFn = int (__stdcall CodecLibrary::*)(const char*, int, const BITMAPINFO*, const void*);

// A writer as data: the member pointer lets one test body run for the three formats. The extension
// only goes into the file name; the format is chosen by the function.
struct WriterCase {
    const char* name;
    SaveFn save;
    const char* extension;
};

const WriterCase kWriters[] = {
    {"Bmp", &CodecLibrary::SaveBmp, ".bmp"},
    {"Png", &CodecLibrary::SavePng, ".png"},
    {"Jpeg", &CodecLibrary::SaveJpeg, ".jpg"},
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const WriterCase& writer, std::ostream* os) { *os << writer.name; }

// Passes 0 for the int argument and returns the writer's code. The tests below expect 0 for a
// written file, 2 for a refused header, colour table, mask set or null source pointer, and 9 for a
// path that cannot be written.
int Save(const WriterCase& writer, const std::string& path, const BITMAPINFO* info,
         const void* bits) {
    return (Library().codec->*writer.save)(path.c_str(), 0, info, bits);
}

class Writers : public testing::TestWithParam<WriterCase> {};

TEST_P(Writers, MissingFolderIsAWriteError) {
    const auto source = MakeDib(DibShape{24});
    testing_support::TempFolder folder;
    const std::string path = folder / (std::string("no such folder\\picture") + GetParam().extension);
    EXPECT_EQ(Save(GetParam(), path, source->header(), source->bits.data()), 9);
    // The parent folder was never made, and an empty listing shows that the writer did not make it
    // either.
    EXPECT_TRUE(FolderNames(folder.Path()).empty());
}

TEST_P(Writers, NameTakenByAFolderIsAWriteErrorAndLeavesNothing) {
    const auto source = MakeDib(DibShape{24});
    testing_support::TempFolder folder;
    const std::string path = folder / (std::string("taken") + GetParam().extension);
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    EXPECT_EQ(Save(GetParam(), path, source->header(), source->bits.data()), 9);
    // The folder that holds the name must survive the failed save, with no other entry next to it.
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{std::string("taken") + GetParam().extension});
}

TEST_P(Writers, NoPathIsAWriteError) {
    const auto source = MakeDib(DibShape{24});
    // A null path and an empty one both count as write errors, not as bad arguments, although the
    // picture itself is valid.
    EXPECT_EQ((Library().codec->*GetParam().save)(nullptr, 0, source->header(), source->bits.data()), 9);
    EXPECT_EQ((Library().codec->*GetParam().save)("", 0, source->header(), source->bits.data()), 9);
}

TEST_P(Writers, ExistingFileIsReplacedWhole) {
    const auto source = MakeDib(DibShape{8, BI_RGB, false, 37, 23, 256});
    testing_support::TempFolder folder;
    const std::string name = std::string("old") + GetParam().extension;
    // A mebibyte of old content is far more than the new picture needs; as a BMP it takes about 2
    // KB. If the writer left the old tail in place, the size check below would fail.
    WriteFileBytes(folder / name, std::vector<uint8_t>(1 << 20, 0xEE));
    ASSERT_EQ(Save(GetParam(), folder / name, source->header(), source->bits.data()), 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(folder / name);
    EXPECT_LT(bytes.size(), 1u << 20) << "truncated, not overwritten in place";
    DecodedDib decoded;
    // A short file could still be broken, so the result is decoded as well.
    EXPECT_EQ(DecodeMemory(bytes, decoded), 0);
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{name}) << "no temporary file left";
}

// Headers a writer must refuse without reading a pixel; the source blocks
// end at a guard page, so any read past the header crashes the test.
struct BadHeader {
    // The name becomes part of the test's name, and spoil edits a header that was valid before, so
    // that a refusal comes from that edit.
    const char* name;
    std::function<void(BITMAPINFOHEADER&)> spoil;
};

// The entries start from a 4 by 4 picture at 8 bits with 256 colours. INT_MIN is there because its
// sign cannot be flipped within 32 bits, and 257 colours are one more than an 8-bit index can
// reach.
const BadHeader kBadHeaders[] = {
    {"size_zero", [](BITMAPINFOHEADER& h) { h.biSize = 0; }},
    {"size_core", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
    {"size_huge", [](BITMAPINFOHEADER& h) { h.biSize = 100000; }},
    {"width_zero", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
    {"width_negative", [](BITMAPINFOHEADER& h) { h.biWidth = -8; }},
    {"height_zero", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
    {"height_min", [](BITMAPINFOHEADER& h) { h.biHeight = INT_MIN; }},
    {"width_absurd", [](BITMAPINFOHEADER& h) { h.biWidth = 0x7FFFFFFF; }},
    {"product_overflows",
     [](BITMAPINFOHEADER& h) {
         // 0x10000 times 0x10000 is 2^32, which is 0 in 32-bit arithmetic. A size check that
         // multiplies without widening would take the picture for an empty or tiny one.
         h.biWidth = 0x10000;
         h.biHeight = 0x10000;
         h.biBitCount = 32;
     }},
    {"bits_zero", [](BITMAPINFOHEADER& h) { h.biBitCount = 0; }},
    {"bits_two", [](BITMAPINFOHEADER& h) { h.biBitCount = 2; }},
    {"bits_seven", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }},
    {"bits_64", [](BITMAPINFOHEADER& h) { h.biBitCount = 64; }},
    {"rle8", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
    {"jpeg_inside", [](BITMAPINFOHEADER& h) { h.biCompression = BI_JPEG; }},
    {"bitfields_at_8_bits", [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }},
    {"colours_257", [](BITMAPINFOHEADER& h) { h.biClrUsed = 257; }},
    {"colours_max", [](BITMAPINFOHEADER& h) { h.biClrUsed = 0xFFFFFFFF; }},
};

void PrintTo(const BadHeader& bad, std::ostream* os) { *os << bad.name; }

// Combine pairs each writer with each bad header, so the parameter is a tuple: 3 writers times 18
// headers make 54 tests.
class BadHeaders : public testing::TestWithParam<std::tuple<WriterCase, BadHeader>> {};

TEST_P(BadHeaders, AreRefused) {
    const auto& [writer, bad] = GetParam();
    // Room for the header and 256 colours, as the unspoilt header needs.
    const auto source = MakeDib(DibShape{8, BI_RGB, false, 4, 4, 256});
    // Spoilt only after MakeDib has sized the blocks; the memory still fits the small picture,
    // whatever the header claims.
    bad.spoil(source->header()->bmiHeader);
    testing_support::TempFolder folder;
    EXPECT_EQ(Save(writer, folder / (std::string("bad") + writer.extension), source->header(),
                   source->bits.data()),
              2);
    // A refusal must not leave an empty or partial file behind.
    EXPECT_TRUE(FolderNames(folder.Path()).empty());
}

// Colour tables longer than the depth allows, and masks that are not three
// separate runs of bits.
TEST_P(Writers, RefusesTablesAndMasksThatDoNotFit) {
    testing_support::TempFolder folder;
    const std::string path = folder / (std::string("bad") + GetParam().extension);
    {
        const auto one = MakeDib(DibShape{1, BI_RGB, false, 8, 2, 2});
        // One bit can index two colours, and the block holds just two entries, so reading the
        // third would touch the guard page. The 4-bit case does the same with 17 against 16.
        one->header()->bmiHeader.biClrUsed = 3;
        EXPECT_EQ(Save(GetParam(), path, one->header(), one->bits.data()), 2);
        const auto four = MakeDib(DibShape{4, BI_RGB, false, 8, 2, 16});
        four->header()->bmiHeader.biClrUsed = 17;
        EXPECT_EQ(Save(GetParam(), path, four->header(), four->bits.data()), 2);
    }
    const DWORD badMasks[][3] = {
        {0, 0x07E0, 0x001F},       // a channel without bits
        {0xF800, 0xF800, 0x001F},  // overlapping
        {0xF00F, 0x07E0, 0x0010},  // not one run
        {0xF80000, 0x07E0, 0x1F},  // outside 16 bits
    };
    for (const auto& masks : badMasks) {
        const auto dib = MakeDib(DibShape{16, BI_BITFIELDS, false, 8, 2});
        // In a 40-byte header the masks lie where the palette would start, so bmiColors is the
        // place to overwrite them.
        std::memcpy(dib->header()->bmiColors, masks, sizeof(masks));
        EXPECT_EQ(Save(GetParam(), path, dib->header(), dib->bits.data()), 2)
            << std::hex << masks[0] << " " << masks[1] << " " << masks[2];
    }
    const auto dib = MakeDib(DibShape{24});
    // A missing header or missing pixels gives 2 like a bad header, whereas a missing path gives
    // 9.
    EXPECT_EQ(Save(GetParam(), path, nullptr, dib->bits.data()), 2);
    EXPECT_EQ(Save(GetParam(), path, dib->header(), nullptr), 2);
    // The saves above share one path, so a single look at the folder covers them together.
    EXPECT_TRUE(FolderNames(folder.Path()).empty());
}

// The later header versions carry the masks inside; 40-byte headers have
// them after. Both describe the same picture.
TEST_P(Writers, TakesMasksFromLaterHeaderVersions) {
    const auto plain = MakeDib(DibShape{16, BI_BITFIELDS, false, 9, 5});
    // The block ends with the header. A writer that looked for the masks behind it, as with the
    // 40-byte form, would run into the guard page.
    SourceDib v5(sizeof(BITMAPV5HEADER), plain->bits.size());
    auto& h = *reinterpret_cast<BITMAPV5HEADER*>(v5.info.data());
    std::memset(&h, 0, sizeof(h));
    // The first 40 bytes have the same layout in both versions. The size has to be set after this
    // copy, which brings in the old value of 40; the fields beyond stay 0 from the memset.
    std::memcpy(&h, &plain->header()->bmiHeader, sizeof(BITMAPINFOHEADER));
    h.bV5Size = sizeof(BITMAPV5HEADER);
    h.bV5RedMask = 0xF800;
    h.bV5GreenMask = 0x07E0;
    h.bV5BlueMask = 0x001F;
    std::memcpy(v5.bits.data(), plain->bits.data(), plain->bits.size());

    testing_support::TempFolder folder;
    const std::string a = folder / (std::string("plain") + GetParam().extension);
    const std::string b = folder / (std::string("v5") + GetParam().extension);
    ASSERT_EQ(Save(GetParam(), a, plain->header(), plain->bits.data()), 0);
    ASSERT_EQ(Save(GetParam(), b, v5.header(), v5.bits.data()), 0);
    // Compared byte for byte: nothing in the output may depend on which header version described
    // the picture.
    EXPECT_EQ(ReadFileBytes(a), ReadFileBytes(b));
}

std::string WriterName(const testing::TestParamInfo<WriterCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(All, Writers, testing::ValuesIn(kWriters), WriterName);
// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// hence pairs such as Png_rle8.
INSTANTIATE_TEST_SUITE_P(All, BadHeaders,
                         testing::Combine(testing::ValuesIn(kWriters), testing::ValuesIn(kBadHeaders)),
                         [](const testing::TestParamInfo<BadHeaders::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace codec_test
