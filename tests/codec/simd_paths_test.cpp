// The encoders give the same bytes on every SIMD path the processor can
// run: the AVX2 path against the SSE2 one, on pictures whose widths leave
// a block or a group of pixels over at the end of each row.
#include "jpeg_encoder.h"
#include "simd_level.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace codec_test {
namespace {

// Runs encode once on each path and expects the same bytes.
void ExpectSameOnEveryPath(const std::function<std::vector<uint8_t>()>& encode) {
    if (pixlode::DetectedSimd() != pixlode::SimdLevel::kAvx2) GTEST_SKIP() << "one path only";
    const std::vector<uint8_t> wide = encode();
    pixlode::LimitSimd(pixlode::SimdLevel::kSse2);
    const std::vector<uint8_t> narrow = encode();
    pixlode::LimitSimd(pixlode::SimdLevel::kAvx2);
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(narrow, wide);
}

struct JpegCase {
    const char* name;
    int32_t width, height;
    bool gray;
    int quality;
    bool optimize;
};

void PrintTo(const JpegCase& c, std::ostream* os) { *os << c.name; }

const JpegCase kJpegCases[] = {
    {"full_chroma", 203, 77, false, 90, false},
    {"full_chroma_odd_blocks", 37, 23, false, 95, true},
    {"halved_chroma", 203, 77, false, 75, true},
    {"halved_chroma_narrow", 9, 17, false, 50, false},
    {"grey_odd_blocks", 61, 43, true, 85, false},
    {"one_pixel", 1, 1, false, 90, true},
};

class JpegOnEveryPath : public testing::TestWithParam<JpegCase> {};

TEST_P(JpegOnEveryPath, SameBytes) {
    const JpegCase& c = GetParam();
    const auto picture = MakeNaturalPicture(c.width, c.height);
    const DibView view(*picture);
    ExpectSameOnEveryPath([&] {
        pixlode::JpegParams params;
        params.width = c.width;
        params.height = c.height;
        params.gray = c.gray;
        params.quality = c.quality;
        params.optimizeHuffman = c.optimize;
        std::vector<uint8_t> out;
        const pixlode::JpegRowReader rows = [&](int32_t y, uint8_t* row) {
            for (int32_t x = 0; x < c.width; ++x) {
                uint8_t rgb[3];
                view.RgbAt(x, y, rgb);
                if (c.gray) {
                    row[x] = rgb[1];
                } else {
                    row[3 * x] = rgb[2];
                    row[3 * x + 1] = rgb[1];
                    row[3 * x + 2] = rgb[0];
                }
            }
        };
        const pixlode::JpegByteWriter write = [&](const uint8_t* data, size_t size) {
            out.insert(out.end(), data, data + size);
            return true;
        };
        EXPECT_TRUE(pixlode::EncodeJpeg(params, rows, write));
        return out;
    });
}

INSTANTIATE_TEST_SUITE_P(All, JpegOnEveryPath, testing::ValuesIn(kJpegCases),
                         [](const testing::TestParamInfo<JpegCase>& info) { return info.param.name; });

}  // namespace
}  // namespace codec_test
