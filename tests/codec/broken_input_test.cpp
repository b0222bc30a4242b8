// Broken and truncated pictures: GetPictureInfo and GetPicture give a
// non-zero code and no handles, by file name (also from an offset inside a
// larger file) and from memory alike.
#include "pixlode_host.h"
#include "file_helpers.h"
#include "test_support.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace codec_test {
namespace {

// Damages small valid BMP, PNG and JPEG files in known places and checks that decoding them fails.
// ValidFile has the library write a 64 x 48 picture, a Damage edits those bytes, and the test
// feeds the result in as memory, as a file and from inside a larger file. The edits use fixed
// offsets or searched markers, so they depend on the layout the library's writers produce. Further
// tests check that the undamaged files decode and that input which is no picture gives the
// expected codes.
enum class Format { kBmp, kPng, kJpeg };

// A valid file of the format, written by the library itself.
std::vector<uint8_t> ValidFile(Format format) {
    const auto source = MakeNaturalPicture(64, 48);
    testing_support::TempFolder folder;
    const std::string path = folder / "valid";
    CodecLibrary* codec = Library().codec;
    const int result =
        format == Format::kBmp   ? codec->SaveBmp(path.c_str(), 0, source->header(), source->bits.data())
        : format == Format::kPng ? codec->SavePng(path.c_str(), 0, source->header(), source->bits.data())
                                 : codec->SaveJpeg(path.c_str(), 0, source->header(), source->bits.data());
    // ASSERT cannot be used in a function that returns a value. If saving fails, the size check in
    // the test stops the case.
    EXPECT_EQ(result, 0);
    return ReadFileBytes(path);
}

// Overwrites four bytes in place, high byte first as PNG stores numbers; at + 4 must lie within
// the data.
void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Gives the offset of the first match, or b.size() when there is none, so edits that index from
// the result need the pattern to be present.
size_t Find(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> pattern) {
    const auto it = std::search(b.begin(), b.end(), pattern.begin(), pattern.end());
    return static_cast<size_t>(it - b.begin());
}

struct Damage {
    const char* name;
    Format format;
    std::function<void(std::vector<uint8_t>&)> apply;
    // Only the pixel data is damaged: the header may still read fine.
    bool headerIntact = false;
};

void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }

// Rounds down: the 9270-byte BMP (54 + 192 * 48) is cut to 4635 bytes.
auto Truncate(double fraction) {
    return [fraction](std::vector<uint8_t>& b) { b.resize(static_cast<size_t>(b.size() * fraction)); };
}
// The count must not exceed the size, or the unsigned subtraction wraps.
auto CutTail(size_t bytes) {
    return [bytes](std::vector<uint8_t>& b) { b.resize(b.size() - bytes); };
}
// A count above the size would append zeros instead of cutting, so it has to stay below the
// minimum size the test asserts.
auto KeepHead(size_t bytes) {
    return [bytes](std::vector<uint8_t>& b) { b.resize(bytes); };
}

// PNG offsets: the signature is 8 bytes, the width is at 16, the second chunk starts at 33, and
// the end chunk takes the last 12. BMP offsets: start of the rows at 10, header size at 14, width
// at 18, height at 22, bit count at 28, compression at 30.
const Damage kDamages[] = {
    {"png_signature_only", Format::kPng, KeepHead(8)},
    {"png_inside_header", Format::kPng, KeepHead(20)},
    {"png_half", Format::kPng, Truncate(0.5)},
    {"png_without_last_byte", Format::kPng, CutTail(1)},
    {"png_without_end_chunk", Format::kPng, CutTail(12)},
    {"png_width_zero", Format::kPng, [](auto& b) { PutBe32(b, 16, 0); }},
    {"png_chunk_length_huge", Format::kPng, [](auto& b) { PutBe32(b, 33, 0x7FFFFFF0); }},
    {"png_pixels_garbled", Format::kPng,
     [](auto& b) {
         const size_t idat = Find(b, {'I', 'D', 'A', 'T'});
         // Starts behind the four type letters and changes at most 36 bytes of compressed data.
         // The header chunk is untouched, hence the flag that follows.
         for (size_t i = idat + 4; i < idat + 40 && i < b.size(); ++i) b[i] ^= 0x5A;
     },
     true},
    {"jpeg_marker_only", Format::kJpeg, KeepHead(3)},
    {"jpeg_inside_tables", Format::kJpeg, KeepHead(100)},
    {"jpeg_half", Format::kJpeg, Truncate(0.5)},
    {"jpeg_without_end_marker", Format::kJpeg, CutTail(2)},
    {"jpeg_frame_size_zero", Format::kJpeg,
     [](auto& b) {
         const size_t sof = Find(b, {0xFF, 0xC0});
         // Marker, length and precision take 5 bytes; the next four are height and width.
         for (size_t i = sof + 5; i < sof + 9; ++i) b[i] = 0;
     }},
    {"jpeg_segment_length_past_end", Format::kJpeg,
     [](auto& b) {
         const size_t dqt = Find(b, {0xFF, 0xDB});
         // The two bytes after the marker are the segment's length, here 0xFFF0 or 65520.
         b[dqt + 2] = 0xFF;
         b[dqt + 3] = 0xF0;
     }},
    {"jpeg_huffman_tables_garbled", Format::kJpeg,
     [](auto& b) {
         const size_t dht = Find(b, {0xFF, 0xC4});
         // These 16 bytes count the codes of each length. All at 255 they claim 4080 codes, while
         // a table has at most 256.
         for (size_t i = dht + 5; i < dht + 21; ++i) b[i] = 0xFF;
     }},
    {"bmp_headers_only", Format::kBmp, KeepHead(54)},
    {"bmp_half", Format::kBmp, Truncate(0.5)},
    {"bmp_without_last_byte", Format::kBmp, CutTail(1)},
    {"bmp_pixels_offset_past_end", Format::kBmp, [](auto& b) { PutLe32(b, 10, 0x7FFFFFF0); }},
    {"bmp_height_huge", Format::kBmp, [](auto& b) { PutLe32(b, 22, 0x00FFFFFF); }},
    {"bmp_width_zero", Format::kBmp, [](auto& b) { PutLe32(b, 18, 0); }},
    {"bmp_bit_count_unknown", Format::kBmp, [](auto& b) { b[28] = 3; }},
    // The BMP below is 64 x 48 at 24 bits: a 40-byte header, rows from byte 54.
    {"bmp_info_header_cut", Format::kBmp, KeepHead(40)},
    {"bmp_v5_header_past_end", Format::kBmp,
     [](auto& b) {
         // The header now claims to reach byte 14 + 124 = 138, but the file ends at 120.
         PutLe32(b, 14, 124);
         PutLe32(b, 10, 138);
         b.resize(120);
     }},
    {"bmp_masks_cut", Format::kBmp,
     [](auto& b) {
         PutLe32(b, 30, BI_BITFIELDS);
         // The three masks would fill bytes 54 to 65, so the cut falls inside the second one.
         b.resize(60);
     }},
    {"bmp_height_zero", Format::kBmp, [](auto& b) { PutLe32(b, 22, 0); }},
    {"bmp_width_negative", Format::kBmp, [](auto& b) { PutLe32(b, 18, static_cast<uint32_t>(-64)); }},
    {"bmp_height_most_negative", Format::kBmp, [](auto& b) { PutLe32(b, 22, 0x80000000u); }},
    {"bmp_width_past_limit", Format::kBmp, [](auto& b) { PutLe32(b, 18, 0x00100001); }},
    // 2^20 rows of 3 * 2^20 bytes: 3 * 2^40 bytes, 0 in 32 bits.
    {"bmp_rows_past_32_bits", Format::kBmp,
     [](auto& b) {
         PutLe32(b, 18, 0x00100000);
         PutLe32(b, 22, 0x00100000);
     }},
    {"bmp_pixels_offset_wraps", Format::kBmp, [](auto& b) { PutLe32(b, 10, 0xFFFFFFFFu); }},
    {"bmp_top_down_cut", Format::kBmp,
     [](auto& b) {
         PutLe32(b, 22, static_cast<uint32_t>(-48));
         // 200 bytes is more than one 192-byte row, so pixels are missing and not just padding.
         b.resize(b.size() - 200);
     }},
    {"bmp_core_header_rows_cut", Format::kBmp,
     [](auto& b) {
         // The core header keeps its fields in 16 bits, so they are written again at 18, 20, 22
         // and 24. The rows still start at 54, and 8916 of their 9216 bytes remain.
         PutLe32(b, 14, 12);
         PutLe16(b, 18, 64);
         PutLe16(b, 20, 48);
         PutLe16(b, 22, 1);
         PutLe16(b, 24, 24);
         b.resize(b.size() - 300);
     }},
    {"bmp_palette_then_rows_cut", Format::kBmp,
     [](auto& b) {
         b[28] = 8;
         PutLe32(b, 10, 54 + 1024);
         // The table ends at 1078, which leaves 22 of the 64 * 48 = 3072 row bytes.
         b.resize(1100);
     }},
};

class BrokenInput : public testing::TestWithParam<Damage> {};

TEST_P(BrokenInput, GivesACodeAndNoPicture) {
    std::vector<uint8_t> bytes = ValidFile(GetParam().format);
    // Keeps the small fixed offsets and cuts within the data, the largest KeepHead being 100.
    ASSERT_GT(bytes.size(), 200u);
    GetParam().apply(bytes);

    testing_support::TempFolder folder;
    const std::string plain = folder / "broken.bin", inside = folder / "inside.bin";
    WriteFileBytes(plain, bytes);
    WriteFileBytes(inside, bytes, 77);

    DecodedDib picture;
    EXPECT_NE(DecodeMemory(bytes, picture), 0);
    EXPECT_NE(DecodeFile(plain, 0, picture), 0);
    EXPECT_NE(DecodeFile(inside, 77, picture), 0);
    // With only pixel data damaged, the picture information may still be read, so no result is
    // demanded for it.
    if (GetParam().headerIntact) return;
    susie::PictureInfoRecord info = {};
    EXPECT_NE(PictureInfoMemory(bytes, info), 0);
    EXPECT_NE(PictureInfoFile(plain, 0, info), 0);
    EXPECT_NE(PictureInfoFile(inside, 77, info), 0);
}

// The prefix makes this suite All/BrokenInput, apart from the plain BrokenInput tests below, which
// do not use the fixture.
INSTANTIATE_TEST_SUITE_P(All, BrokenInput, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

// The undamaged files pass, so the cases above fail for their damage alone.
TEST(BrokenInput, UndamagedFilesDecode) {
    for (const Format format : {Format::kBmp, Format::kPng, Format::kJpeg}) {
        DecodedDib picture;
        EXPECT_EQ(DecodeMemory(ValidFile(format), picture), 0);
    }
}

TEST(BrokenInput, InputThatIsNoPicture) {
    testing_support::TempFolder folder;
    const std::string text = folder / "readme.txt";
    WriteFileBytes(text, std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\r', '\n'});
    DecodedDib picture;
    // The file opens but is no known picture, which gives 2. A missing file or an offset outside
    // its 7 bytes gives 6.
    EXPECT_EQ(DecodeFile(text, 0, picture), 2);
    EXPECT_EQ(DecodeFile(folder / "missing.png", 0, picture), 6);
    EXPECT_EQ(DecodeFile(text, 1000, picture), 6) << "offset past the end";
    EXPECT_EQ(DecodeFile(text, -1, picture), 6);
    EXPECT_NE(DecodeMemory({}, picture), 0);

    // The exports are called directly with a null buffer, a null place for the header handle and a
    // null record. Only a non-zero code is required.
    HLOCAL info = nullptr, bits = nullptr;
    EXPECT_NE(Library().getPicture(nullptr, 100, susie::kInputMemory, &info, &bits, nullptr, 0), 0);
    EXPECT_NE(Library().getPicture(text.c_str(), 0, 0, nullptr, &bits, nullptr, 0), 0);
    EXPECT_NE(Library().getPictureInfo(text.c_str(), 0, 0, nullptr), 0);
}

}  // namespace
}  // namespace codec_test
