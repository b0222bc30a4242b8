// A batch conversion encodes on a pool of threads: the writers are called
// from several threads at once, each on its own picture, and must write
// exactly what they write one call at a time.
#include "pixlode_host.h"
#include "file_helpers.h"
#include "test_support.h"
#include "test_pictures.h"
#include "unique_handle.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace codec_test {
namespace {

using testing_support::SetRegistryDword;

constexpr int kThreads = 8;
constexpr int kRounds = 3;  // each thread writes its picture this often, so the calls overlap

struct Format {
    const char* extension;
    int(__stdcall CodecLibrary::*write)(const char*, int, const BITMAPINFO*, const void*);
};
const Format kFormats[] = {{"bmp", &CodecLibrary::SaveBmp},
                           {"png", &CodecLibrary::SavePng},
                           {"jpg", &CodecLibrary::SaveJpeg}};

// Different sizes and depths, so that the calls run different code paths
// at the same time.
std::vector<std::unique_ptr<SourceDib>> Pictures() {
    std::vector<std::unique_ptr<SourceDib>> pictures;
    pictures.push_back(MakeNaturalPicture(640, 480));
    pictures.push_back(MakeNaturalPicture(333, 517));
    pictures.push_back(MakeGrayPicture(300, 200));
    pictures.push_back(MakeDib(DibShape{32, BI_RGB, false, 201, 99}));
    pictures.push_back(MakeDib(DibShape{8, BI_RGB, true, 150, 77, 200}));
    pictures.push_back(MakeDib(DibShape{16, BI_BITFIELDS, false, 123, 45}));
    pictures.push_back(MakeSmoothPicture(17, 9));
    pictures.push_back(MakeDib(DibShape{4, BI_RGB, false, 61, 33, 16}));
    return pictures;
}

std::vector<uint8_t> Write(const Format& format, const SourceDib& picture, const std::string& path) {
    const int result =
        (Library().codec->*format.write)(path.c_str(), 0, picture.header(), picture.bits.data());
    if (result != 0) return {};
    return ReadFileBytes(path);
}

struct Settings {
    const char* name;
    DWORD jpegQuality, jpegOptimizeHuffman, pngInterlace;
};
// Both JPEG chroma modes and table modes, and both PNG layouts.
const Settings kSettings[] = {{"q95_optimised", 95, 1, 0}, {"q60_standard_interlaced", 60, 0, 1}};

void PrintTo(const Settings& s, std::ostream* os) { *os << s.name; }

class ConcurrentWriters : public testing::TestWithParam<Settings> {};

TEST_P(ConcurrentWriters, EightThreadsWriteWhatOneThreadWrites) {
    const testing_support::ScopedRegistryKey key(kSettingsKey);
    const Settings& settings = GetParam();
    SetRegistryDword(kSettingsKey, "JpegQuality", settings.jpegQuality);
    SetRegistryDword(kSettingsKey, "JpegOptimizeHuffman", settings.jpegOptimizeHuffman);
    SetRegistryDword(kSettingsKey, "PngInterlace", settings.pngInterlace);
    const auto pictures = Pictures();
    testing_support::TempFolder folder;

    std::vector<std::vector<uint8_t>> alone;  // [picture * formats + format]
    for (size_t i = 0; i < pictures.size(); ++i)
        for (const Format& format : kFormats) {
            alone.push_back(Write(format, *pictures[i],
                                  folder / ("alone" + std::to_string(i) + "." + format.extension)));
            ASSERT_FALSE(alone.back().empty()) << "picture " << i << " as " << format.extension;
        }

    // [thread][round * formats + format]
    std::vector<std::vector<std::vector<uint8_t>>> together(kThreads);
    // All threads start together on one event. (Not std::latch: its wait in
    // this compiler's library can miss its wake-up on Windows and hang.)
    const base::UniqueKernelHandle start(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(start);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            WaitForSingleObject(start.get(), INFINITE);
            for (int round = 0; round < kRounds; ++round)
                for (const Format& format : kFormats)
                    together[t].push_back(Write(format, *pictures[t],
                                                folder / ("thread" + std::to_string(t) + "_" +
                                                          std::to_string(round) + "." +
                                                          format.extension)));
        });
    SetEvent(start.get());
    for (std::thread& thread : threads) thread.join();

    const size_t formats = std::size(kFormats);
    for (int t = 0; t < kThreads; ++t)
        for (int round = 0; round < kRounds; ++round)
            for (size_t f = 0; f < formats; ++f)
                EXPECT_TRUE(together[t][round * formats + f] == alone[t * formats + f])
                    << "picture " << t << " as " << kFormats[f].extension << ", round " << round;
}

INSTANTIATE_TEST_SUITE_P(Settings, ConcurrentWriters, testing::ValuesIn(kSettings),
                         [](const testing::TestParamInfo<Settings>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace codec_test
