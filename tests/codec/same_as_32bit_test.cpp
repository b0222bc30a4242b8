// The 64-bit build of the library against the 32-bit one on the same files
// and pictures: every decoder path (our BMP, JPEG and PNG decoders on their
// SIMD paths, the platform decoder for the rest, broken files) gives the
// same answers and blocks, and the writers write the same files under the
// same settings. The 32-bit answers come from pixlode_blocks.exe beside
// this program, which runs the 32-bit pixlode.dll.
#include "decoding_record.h"
#include "deep_pictures.h"
#include "file_helpers.h"
#include "pixlode_host.h"
#include "test_pictures.h"
#include "test_support.h"
#include "unique_handle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace codec_test {
namespace {

using testing_support::SetRegistryDword;
using testing_support::TempFolder;

// pixlode_blocks.exe with these arguments; its exit status, or -1 when it
// could not be started or did not end within a minute.
int Run32BitBuild(const std::string& arguments) {
    std::string line = "\"" + testing_support::ProgramFolder() + "pixlode_blocks.exe\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    const base::UniqueKernelHandle running(process.hProcess), thread(process.hThread);
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        return -1;
    }
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string FirstDifference(const std::string& a, const std::string& b) {
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    std::string text = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    if (at.first == a.end() || at.second == b.end()) return text;
    return text + ", first difference at " + std::to_string(at.first - a.begin()) + ": " +
           std::to_string(static_cast<uint8_t>(*at.first)) + " and " + std::to_string(static_cast<uint8_t>(*at.second));
}

void ExpectSameDecoding(const Decoding& ours, const Decoding& theirs) {
    EXPECT_EQ(ours.infoResult, theirs.infoResult);
    EXPECT_EQ(ours.left, theirs.left);
    EXPECT_EQ(ours.top, theirs.top);
    EXPECT_EQ(ours.width, theirs.width);
    EXPECT_EQ(ours.height, theirs.height);
    EXPECT_EQ(ours.xDensity, theirs.xDensity);
    EXPECT_EQ(ours.yDensity, theirs.yDensity);
    EXPECT_EQ(ours.colorDepth, theirs.colorDepth);
    EXPECT_EQ(ours.result, theirs.result);
    EXPECT_TRUE(ours.info == theirs.info) << "header block: " << FirstDifference(ours.info, theirs.info);
    EXPECT_TRUE(ours.bits == theirs.bits) << "rows: " << FirstDifference(ours.bits, theirs.bits);
}

std::vector<uint8_t> Written(int (__stdcall CodecLibrary::*save)(const char*, int, const BITMAPINFO*, const void*),
                             const SourceDib& source, const TempFolder& scratch) {
    const std::string path = scratch / "written";
    EXPECT_EQ((Library().codec->*save)(path.c_str(), 0, source.header(), source.bits.data()), 0);
    return ReadFileBytes(path);
}

std::vector<uint8_t> FirstHalf(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// Files of every kind the library reads, in one folder: the JPEG fixtures
// (baseline, progressive, restarts, grey, and those left to the platform
// decoder), what the writers make of pictures of every depth (read by our
// BMP and PNG decoders), an interlaced PNG, 16-bit PNG and TIFF, GIF, and
// files cut short.
void WriteInputs(const std::string& folder) {
    const std::string fixtures = TARNWICK_JPEG_FIXTURES;
    for (const std::string& name : FolderNames(fixtures)) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0)
            WriteFileBytes(folder + "\\" + name, ReadFileBytes(fixtures + "/" + name));
    }
    WriteFileBytes(folder + "\\cut_s420.jpg", FirstHalf(ReadFileBytes(fixtures + "/s420.jpg")));
    WriteFileBytes(folder + "\\cut_progressive.jpg", FirstHalf(ReadFileBytes(fixtures + "/progressive_420.jpg")));

    const testing_support::ScopedRegistryKey settings(kSettingsKey);
    TempFolder scratch;
    const struct {
        const char* name;
        DibShape shape;
    } shapes[] = {
        {"bits1", {1}},          {"bits4", {4, BI_RGB, false, 37, 23, 11}}, {"bits8_top_down", {8, BI_RGB, true}},
        {"bits16_565", {16, BI_BITFIELDS}}, {"bits24", {24}}, {"bits32_top_down", {32, BI_RGB, true}},
    };
    for (const auto& s : shapes) {
        const auto dib = MakeDib(s.shape);
        WriteFileBytes(folder + "\\" + s.name + ".bmp", Written(&CodecLibrary::SaveBmp, *dib, scratch));
        WriteFileBytes(folder + "\\" + s.name + ".png", Written(&CodecLibrary::SavePng, *dib, scratch));
    }
    const auto photo = MakeNaturalPicture(301, 203);
    const std::vector<uint8_t> png = Written(&CodecLibrary::SavePng, *photo, scratch);
    WriteFileBytes(folder + "\\photo.png", png);
    WriteFileBytes(folder + "\\cut_photo.png", FirstHalf(png));
    WriteFileBytes(folder + "\\grey.png", Written(&CodecLibrary::SavePng, *MakeGrayPicture(120, 90), scratch));
    WriteFileBytes(folder + "\\photo.jpg", Written(&CodecLibrary::SaveJpeg, *photo, scratch));
    SetRegistryDword(kSettingsKey, "PngInterlace", 1);
    WriteFileBytes(folder + "\\interlaced.png", Written(&CodecLibrary::SavePng, *photo, scratch));

    DeepPicture deep{5, 3, 4, {}};
    for (int i = 0; i < 5 * 3 * 4; ++i) deep.samples.push_back(static_cast<uint16_t>(i * 4099 + 0x4000));
    WriteFileBytes(folder + "\\deep.png", DeepPng(deep));
    WriteFileBytes(folder + "\\deep.tif", DeepTiff(deep, false));
    WriteFileBytes(folder + "\\tiny.gif", TinyGif());
    WriteFileBytes(folder + "\\tiny.tif", TinyTiff());
    WriteFileBytes(folder + "\\text.png", std::vector<uint8_t>(100, 'x'));
}

TEST(SameAsThe32BitBuild, DecodesEveryFileToTheSameBlocks) {
    TempFolder inputs, answers;
    WriteInputs(inputs.Path());
    ASSERT_EQ(Run32BitBuild("decode " + Quoted(answers.Path()) + " " + Quoted(inputs.Path())), 0);
    const std::vector<std::string> names = FolderNames(inputs.Path());
    ASSERT_GT(names.size(), 40u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Decoding theirs;
        ASSERT_TRUE(Parse(testing_support::ReadFile(answers / (name + ".blocks")), theirs));
        const Decoding ours = DecodeWith(Library().getPictureInfo, Library().getPicture, inputs / name);
        ExpectSameDecoding(ours, theirs);
    }
}

// The JPEG writer on both SIMD paths of its kind of processor, our PNG
// writer's deflate choice, the BMP writer: byte for byte, with the
// settings both builds read from the same key.
TEST(SameAsThe32BitBuild, WritesTheSameFiles) {
    const struct {
        const char* name;
        DWORD quality, optimise, interlace;
    } settings[] = {
        {"q90_optimised", 90, 1, 0},
        {"q60_standard_interlaced", 60, 0, 1},
    };
    std::vector<std::pair<const char*, std::unique_ptr<SourceDib>>> sources;
    sources.emplace_back("photo", MakeNaturalPicture(301, 203));
    sources.emplace_back("grey", MakeGrayPicture(120, 90));
    sources.emplace_back("palette", MakeDib(DibShape{8, BI_RGB, false, 37, 23, 200}));
    sources.emplace_back("alpha", MakeDib(DibShape{32}));
    sources.emplace_back("bits16_565_top_down", MakeDib(DibShape{16, BI_BITFIELDS, true}));
    for (const auto& s : settings) {
        const testing_support::ScopedRegistryKey key(kSettingsKey);
        SetRegistryDword(kSettingsKey, "JpegQuality", s.quality);
        SetRegistryDword(kSettingsKey, "JpegOptimizeHuffman", s.optimise);
        SetRegistryDword(kSettingsKey, "PngInterlace", s.interlace);
        for (const auto& [name, source] : sources) {
            SCOPED_TRACE(testing::Message() << s.name << ", " << name);
            TempFolder theirs, ours;
            const std::string info = theirs / "info", bits = theirs / "bits";
            WriteFileBytes(info, std::vector<uint8_t>(source->info.data(), source->info.data() + source->info.size()));
            WriteFileBytes(bits, std::vector<uint8_t>(source->bits.data(), source->bits.data() + source->bits.size()));
            ASSERT_EQ(Run32BitBuild("encode " + Quoted(theirs.Path()) + " " + Quoted(info) + " " + Quoted(bits)), 0);
            const struct {
                const char* file;
                int (__stdcall CodecLibrary::*save)(const char*, int, const BITMAPINFO*, const void*);
            } writers[] = {
                {"picture.bmp", &CodecLibrary::SaveBmp},
                {"picture.png", &CodecLibrary::SavePng},
                {"picture.jpg", &CodecLibrary::SaveJpeg},
            };
            for (const auto& w : writers) {
                const std::string path = ours / w.file;
                ASSERT_EQ((Library().codec->*w.save)(path.c_str(), 0, source->header(), source->bits.data()), 0);
                const std::string mine = testing_support::ReadFile(path);
                const std::string reference = testing_support::ReadFile(theirs / w.file);
                EXPECT_FALSE(reference.empty()) << w.file;
                EXPECT_TRUE(mine == reference) << w.file << ": " << FirstDifference(mine, reference);
            }
        }
    }
}

}  // namespace
}  // namespace codec_test
