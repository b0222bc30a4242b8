// Our JPEG decoder against the platform decoder path on the same files:
// the same header and colour table, every sample within one step, the same
// picture information; what it does not take, it leaves to the platform
// decoder, whose result the library then returns. The SIMD paths agree to
// the byte.
#include "decoded_blocks.h"
#include "file_helpers.h"
#include "jpeg_decoder.h"
#include "picture_decoder.h"
#include "picture_input.h"
#include "simd_level.h"
#include "wic_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace codec_test {
namespace {

std::vector<uint8_t> FixtureBytes(const std::string& name) {
    return ReadFileBytes(std::string(TARNWICK_JPEG_FIXTURES) + "/" + name + ".jpg");
}

// Runs our decoder alone, so that a file it declines shows as kLeftToPlatform instead of as the
// platform decoder's result.
Blocks Ours(const std::vector<uint8_t>& bytes) { return ThroughOwn(pixlode::DecodeJpeg, bytes); }

// The result and the header must match exactly, only the samples may be off by one. The ASSERTs
// leave this function alone, so a caller carries on after a failure; the one on the sizes keeps
// the loop from reading past the end of expected.
void ExpectClose(const Blocks& expected, const Blocks& actual, const std::string& what) {
    ASSERT_EQ(actual.result, expected.result) << what;
    EXPECT_EQ(actual.info, expected.info) << what << ": header and colour table";
    ASSERT_EQ(actual.bits.size(), expected.bits.size()) << what;
    size_t worstAt = 0, off = 0;
    int worst = 0;
    for (size_t i = 0; i < actual.bits.size(); ++i) {
        const int d = std::abs(actual.bits[i] - expected.bits[i]);
        off += d != 0;
        // Strictly greater, so the first of several equally bad bytes is the one reported.
        if (d > worst) worst = d, worstAt = i;
    }
    EXPECT_LE(worst, 1) << what << ": " << off << " of " << actual.bits.size()
                        << " bytes differ, the most (" << worst << ") at byte " << worstAt;
}

// The name is the file's name without .jpg and also the suffix of the test's name, so it may hold
// only letters, digits and underscores.
struct Fixture {
    const char* name;
    bool ours;  // false: left to the platform decoder
};

// GoogleTest finds this by argument lookup and prints the name in its messages in place of the raw
// bytes of the struct.
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

const Fixture kFixtures[] = {
    {"s444", true},
    {"s422", true},
    {"s420", true},
    {"s411", true},
    {"s440", true},
    {"s311", true},
    {"s420_one_pixel", true},
    {"s420_one_mcu", true},
    {"s420_q100", true},
    {"s420_optimized", true},
    {"s420_restart_rows", true},
    {"s444_restart_blocks", true},
    {"grey", true},
    {"grey_restart", true},
    {"progressive_420", true},
    {"progressive_444", true},
    {"progressive_422_restart", true},
    {"progressive_grey", true},
    {"arithmetic", false},
    {"rgb", false},
    {"quant16", false},
};

class JpegFixtures : public testing::TestWithParam<Fixture> {};

TEST_P(JpegFixtures, DecodeAsThePlatformDecoderDoes) {
    const Fixture& fixture = GetParam();
    const std::vector<uint8_t> bytes = FixtureBytes(fixture.name);
    ASSERT_FALSE(bytes.empty());
    const Blocks expected = ThroughPlatform(bytes);
    // The platform decoder has to manage every fixture, also those ours declines, or there would
    // be nothing to compare with.
    ASSERT_EQ(expected.result, 0);

    const Blocks ours = Ours(bytes);
    if (!fixture.ours) {
        EXPECT_EQ(ours.result, pixlode::kLeftToPlatform);
    } else {
        ExpectClose(expected, ours, "our decoder");
        susie::PictureInfoRecord wanted = {}, got;
        // The two records start out different, 0xCC against zero, so a field that ReadJpegInfo
        // forgets to fill fails the memcmp, which compares every byte of the record.
        std::memset(&got, 0xCC, sizeof(got));
        ASSERT_EQ(pixlode::ReadPictureInfoWithWic(bytes.data(), bytes.size(), wanted), 0);
        ASSERT_EQ(pixlode::ReadJpegInfo(bytes.data(), bytes.size(), got), 0);
        EXPECT_EQ(std::memcmp(&got, &wanted, sizeof(got)), 0) << "picture information";
    }
    // Holds for both kinds of fixture: a declined file must still come out of the library as the
    // platform decodes it.
    ExpectClose(expected, ThroughLibrary(bytes), "the library's decoding");
}

INSTANTIATE_TEST_SUITE_P(All, JpegFixtures, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<Fixture>& info) { return info.param.name; });

TEST(JpegDecoder, SimdPathsAgree) {
    // Without AVX2 both runs would take the same path and the comparison would prove nothing.
    if (pixlode::DetectedSimd() != pixlode::SimdLevel::kAvx2) GTEST_SKIP() << "one path only";
    for (const Fixture& fixture : kFixtures) {
        if (!fixture.ours) continue;
        const std::vector<uint8_t> bytes = FixtureBytes(fixture.name);
        const Blocks wide = Ours(bytes);
        pixlode::LimitSimd(pixlode::SimdLevel::kSse2);
        const Blocks narrow = Ours(bytes);
        // Lifted before the checks, since a failing ASSERT leaves the test at once and would
        // otherwise keep the limit in force for later tests.
        pixlode::LimitSimd(pixlode::SimdLevel::kAvx2);
        ASSERT_EQ(wide.result, 0) << fixture.name;
        EXPECT_EQ(narrow.result, 0) << fixture.name;
        EXPECT_EQ(narrow.bits, wide.bits) << fixture.name;
    }
}

// The codec library is called from several threads at once: calls keep
// to their own state.
TEST(JpegDecoder, ThreadsAtOnceDecodeAsOne) {
    const char* names[] = {"progressive_420", "s420_restart_rows", "s444_restart_blocks", "grey_restart"};
    std::vector<std::vector<uint8_t>> files;
    std::vector<Blocks> alone;
    for (const char* name : names) {
        files.push_back(FixtureBytes(name));
        alone.push_back(Ours(files.back()));
        ASSERT_EQ(alone.back().result, 0) << name;
    }
    // One counter for each of the 8 threads, so none writes where another does; the vector must
    // not be resized while they run.
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Threads start at different files and move on each round, so different files are
                // decoded side by side, and so is the same one: threads 1 and 5 both begin with
                // file 1. In 20 rounds a thread decodes each of the 4 files 5 times.
                const size_t i = (t + static_cast<size_t>(round)) % files.size();
                const Blocks b = Ours(files[i]);
                if (b.result != 0 || b.bits != alone[i].bits || b.info != alone[i].info) ++wrong[t];
            }
        });
    // The counters and the captured vectors belong to this function, so all threads must end
    // before the counts are read.
    for (std::thread& thread : threads) thread.join();
    for (size_t t = 0; t < wrong.size(); ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

// Where a marker segment starts: the first FF code at or after from.
size_t FindMarker(const std::vector<uint8_t>& b, uint8_t code, size_t from = 2) {
    // The default start of 2 skips the start-of-image marker. The bound i + 1 keeps the look at
    // the code byte inside the vector.
    for (size_t i = from; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == code) return i;
    // Marks the test as failed but lets it run on, with 0 as the position.
    ADD_FAILURE() << "no marker " << std::hex << int(code);
    return 0;
}

std::vector<uint8_t> Insert(std::vector<uint8_t> b, size_t at, const std::vector<uint8_t>& more) {
    b.insert(b.begin() + static_cast<ptrdiff_t>(at), more.begin(), more.end());
    return b;
}

// JFIF resolution: unit (0 none, 1 per inch, 2 per centimetre), x, y.
std::vector<uint8_t> WithDensity(std::vector<uint8_t> b, uint8_t unit, uint16_t x, uint16_t y) {
    // The header must directly follow the start-of-image marker: 2 bytes of that, 2 of marker and
    // 2 of length put the name at 6, the unit at 13 and the densities, high byte first, at 14 and
    // 16. A density of 300 is stored as 01 2C.
    EXPECT_EQ(std::memcmp(&b[6], "JFIF", 4), 0);
    b[13] = unit;
    b[14] = static_cast<uint8_t>(x >> 8), b[15] = static_cast<uint8_t>(x);
    b[16] = static_cast<uint8_t>(y >> 8), b[17] = static_cast<uint8_t>(y);
    return b;
}

// An Exif block that says the picture is to be turned a quarter.
const std::vector<uint8_t> kExifTurned = {
    0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
    0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};

// What our decoder alone is to do: decode like the platform, return kLeftToPlatform, or return
// kBrokenData.
enum class Outcome { kDecoded, kDeclined, kBroken };

// change gets its own copy of the fixture's bytes and returns the altered file; ours speaks of our
// decoder only, as the library must match the platform in every case.
struct Damage {
    const char* name;
    const char* fixture;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> change;
    Outcome ours;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

const Damage kDamage[] = {
    {"cut_in_half", "s420", [](auto b) { b.resize(b.size() / 2); return b; }, Outcome::kBroken},
    {"cut_end_marker_put_back", "progressive_420",
     [](auto b) {
         // The file ends with a proper end marker although a third of its data is gone, so the
         // loss shows only in the scans.
         b.resize(b.size() * 2 / 3);
         b.insert(b.end(), {0xFF, 0xD9});
         return b;
     },
     Outcome::kDeclined},
    {"scan_bytes_changed", "s420_restart_rows",
     [](auto b) {
         // Bytes of FF and those right after one stay as they are, so existing markers survive,
         // and the mask 0x7F keeps new ones from arising: 0x10 becomes 0x71.
         for (size_t i = b.size() / 2; i < b.size() / 2 + 40; ++i)
             if (b[i] != 0xFF && b[i - 1] != 0xFF) b[i] = static_cast<uint8_t>(b[i] * 7 + 1) & 0x7F;
         return b;
     },
     Outcome::kDeclined},
    {"restart_marker_missing", "s420_restart_rows",
     [](auto b) {
         // The inner search finds the start of scan, so that D0 is looked for in the coded data
         // and not in the tables before it.
         const size_t at = FindMarker(b, 0xD0, FindMarker(b, 0xDA));
         b.erase(b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at) + 2);
         return b;
     },
     Outcome::kDeclined},
    {"restart_markers_out_of_turn", "grey_restart",
     [](auto b) {
         // Only the number in the marker changes, D1 to D3, so the file keeps its length and its
         // coded data.
         b[FindMarker(b, 0xD1, FindMarker(b, 0xDA)) + 1] = 0xD3;
         return b;
     },
     Outcome::kDeclined},
    {"exif_orientation", "s422", [](auto b) { return Insert(b, 2, kExifTurned); }, Outcome::kDecoded},
    {"no_resolution", "s420", [](auto b) { return WithDensity(b, 0, 1, 1); }, Outcome::kDecoded},
    {"aspect_only", "s420", [](auto b) { return WithDensity(b, 0, 3, 2); }, Outcome::kDecoded},
    {"per_inch", "s420", [](auto b) { return WithDensity(b, 1, 300, 150); }, Outcome::kDecoded},
    {"per_centimetre", "grey", [](auto b) { return WithDensity(b, 2, 118, 47); }, Outcome::kDecoded},
    {"no_jfif", "progressive_444",
     [](auto b) {
         // The JFIF segment takes 18 bytes, 2 of marker and 16 counted by its length, and starts
         // right after the 2 bytes that open the file.
         b.erase(b.begin() + 2, b.begin() + 2 + 18);
         return b;
     },
     Outcome::kDecoded},
    {"fill_bytes_before_markers", "s444",
     [](auto b) { return Insert(b, FindMarker(b, 0xDA), {0xFF, 0xFF, 0xFF}); }, Outcome::kDecoded},
};

class JpegDamage : public testing::TestWithParam<Damage> {};

TEST_P(JpegDamage, EndsAsThePlatformDecoderDoes) {
    const Damage& damage = GetParam();
    const std::vector<uint8_t> bytes = damage.change(FixtureBytes(damage.fixture));
    // May itself be a failure; ExpectClose then asks for the same result code.
    const Blocks expected = ThroughPlatform(bytes);
    const Blocks ours = Ours(bytes);
    switch (damage.ours) {
    case Outcome::kDecoded: ExpectClose(expected, ours, "our decoder"); break;
    case Outcome::kDeclined: EXPECT_EQ(ours.result, pixlode::kLeftToPlatform); break;
    case Outcome::kBroken: EXPECT_EQ(ours.result, susie::kBrokenData); break;
    }
    // Runs whatever our decoder made of the file, and so also covers the handover to the platform
    // decoder after a decline.
    ExpectClose(expected, ThroughLibrary(bytes), "the library's decoding");
}

INSTANTIATE_TEST_SUITE_P(All, JpegDamage, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

}  // namespace
}  // namespace codec_test
