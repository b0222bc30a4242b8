// pixlode.dll as a Susie image plug-in: its information strings, content
// recognition, the formats it reads besides its own output, file names
// code page 932 cannot hold through the wide-character exports, offsets
// of the pointer's width, the progress callback, and the codec object.
#include "pixlode_host.h"
#include "deep_pictures.h"
#include "file_helpers.h"
#include "test_support.h"
#include "test_pictures.h"
#include "unique_handle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace codec_test {
namespace {

std::string Info(int infono, int buflen = 260) {
    std::string buffer(static_cast<size_t>(buflen), '\x7F');
    const int length = Library().getPluginInfo(infono, buffer.data(), buflen);
    if (length == 0) return {};
    EXPECT_EQ(buffer[static_cast<size_t>(length)], '\0');
    buffer.resize(static_cast<size_t>(length));
    return buffer;
}

TEST(PluginInfo, TypeDescriptionAndFormatPairs) {
    EXPECT_EQ(Info(0, 8), "00IN");
    const std::string description = Info(1, 259);
    EXPECT_FALSE(description.empty());
    EXPECT_NE(description.find("Pixlode"), std::string::npos);

    std::set<std::string> patterns;
    int infono = 2;
    for (; !Info(infono, 64).empty(); infono += 2) {
        const std::string pattern = Info(infono, 64);
        EXPECT_EQ(pattern.rfind("*.", 0), 0u) << pattern;
        EXPECT_FALSE(Info(infono + 1, 64).empty()) << "description of " << pattern;
        for (size_t start = 0; start < pattern.size();) {
            const size_t end = std::min(pattern.find(';', start), pattern.size());
            patterns.insert(pattern.substr(start, end - start));
            start = end + 1;
        }
    }
    EXPECT_EQ(infono, 12) << "five formats";
    for (const char* expected : {"*.bmp", "*.png", "*.jpg", "*.jpeg", "*.gif", "*.tif"})
        EXPECT_TRUE(patterns.count(expected)) << expected;
    EXPECT_TRUE(Info(12).empty());
    EXPECT_TRUE(Info(-1).empty());
}

// A short buffer gets what fits and a terminating zero, never the lead
// byte of a double-byte character without its trail byte.
TEST(PluginInfo, ShortBuffersAreCutCleanly) {
    EXPECT_EQ(Info(0, 3), "00");
    EXPECT_EQ(Library().getPluginInfo(0, nullptr, 8), 0);
    char one[1] = {'x'};
    EXPECT_EQ(Library().getPluginInfo(0, one, 1), 0);
    EXPECT_EQ(one[0], '\0');

    const std::string full = Info(1);
    for (int buflen = 2; buflen <= static_cast<int>(full.size()) + 1; ++buflen) {
        const std::string cut = Info(1, buflen);
        ASSERT_LE(cut.size(), static_cast<size_t>(buflen - 1));
        ASSERT_EQ(full.compare(0, cut.size(), cut), 0);
        bool trailNext = false;
        for (const char c : cut) trailNext = !trailNext && IsDBCSLeadByteEx(932, static_cast<BYTE>(c));
        EXPECT_FALSE(trailNext) << "cut inside a character at " << buflen;
    }
}

// GetPluginInfoW gives the same items in UTF-16, buflen counting UTF-16
// units: what fits and a terminating zero.
TEST(PluginInfo, WideItemsAreTheNarrowOnesInUtf16) {
    for (int infono = -1; infono <= 12; ++infono) {
        SCOPED_TRACE(testing::Message() << "infono " << infono);
        const std::wstring expected = testing_support::Wide(Info(infono));
        wchar_t buffer[300];
        std::fill(std::begin(buffer), std::end(buffer), L'x');
        ASSERT_EQ(Library().getPluginInfoW(infono, buffer, 260), static_cast<int>(expected.size()));
        if (expected.empty()) {
            EXPECT_EQ(buffer[0], L'x') << "no such item: nothing written";
            continue;
        }
        EXPECT_EQ(std::wstring(buffer, expected.size()), expected);
        EXPECT_EQ(buffer[expected.size()], L'\0');
        // Short buffers: a prefix and the zero, nothing written past buflen.
        for (int buflen = 1; buflen <= static_cast<int>(expected.size()) + 1; ++buflen) {
            std::fill(std::begin(buffer), std::end(buffer), L'x');
            const size_t kept = std::min(expected.size(), static_cast<size_t>(buflen - 1));
            ASSERT_EQ(Library().getPluginInfoW(infono, buffer, buflen), static_cast<int>(kept)) << buflen;
            EXPECT_EQ(std::wstring(buffer, kept), expected.substr(0, kept));
            EXPECT_EQ(buffer[kept], L'\0');
            EXPECT_EQ(buffer[buflen], L'x');
        }
    }
    EXPECT_EQ(Library().getPluginInfoW(0, nullptr, 8), 0);
    EXPECT_EQ(Library().getPluginInfoW(0, nullptr, 0), 0);
}

// IsSupported sees the first 2048 bytes, padded with zeros when the file
// is shorter, and decides by content alone.
bool Supported(const std::vector<uint8_t>& head, const char* name = "any.name") {
    std::vector<uint8_t> block(susie::kHeaderSize, 0);
    std::memcpy(block.data(), head.data(), std::min(head.size(), block.size()));
    return Library().isSupported(name, block.data()) != 0;
}

std::vector<uint8_t> Bytes(const char* text) {
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

std::vector<uint8_t> Written(int (__stdcall CodecLibrary::*save)(const char*, int, const BITMAPINFO*,
                                                                 const void*)) {
    const auto source = MakeDib(DibShape{24});
    testing_support::TempFolder folder;
    const std::string path = folder / "picture";
    EXPECT_EQ((Library().codec->*save)(path.c_str(), 0, source->header(), source->bits.data()), 0);
    return ReadFileBytes(path);
}

TEST(IsSupported, AcceptsPicturesByContent) {
    std::vector<uint8_t> block(susie::kHeaderSize, 0);
    const std::vector<uint8_t> png = Written(&CodecLibrary::SavePng);
    std::copy(png.begin(), png.begin() + 64, block.begin());
    // Names inside the test macros must be code page 932, which their
    // messages are: these are not.
    const std::wstring text = L"사진 📷.txt", picture = L"사진 📷.png";
    EXPECT_EQ(Library().isSupportedW(text.c_str(), block.data()), 1);
    std::fill(block.begin(), block.end(), 0);
    EXPECT_EQ(Library().isSupportedW(picture.c_str(), block.data()), 0);

    EXPECT_TRUE(Supported(Written(&CodecLibrary::SaveBmp), "picture.txt"));
    EXPECT_TRUE(Supported(Written(&CodecLibrary::SavePng), "noextension"));
    EXPECT_TRUE(Supported(Written(&CodecLibrary::SaveJpeg), "photo.bmp"));
    EXPECT_TRUE(Supported(Bytes("GIF89a\x01\x00\x01\x00")));
    EXPECT_TRUE(Supported(Bytes("GIF87a\x01\x00\x01\x00")));
    EXPECT_TRUE(Supported({'I', 'I', 0x2A, 0, 8, 0, 0, 0}));
    EXPECT_TRUE(Supported({'M', 'M', 0, 0x2A, 0, 0, 0, 8}));
}

TEST(IsSupported, DeclinesTextAndLookAlikes) {
    EXPECT_FALSE(Supported(Bytes("BMW and other cars\r\n"), "cars.bmp"));
    EXPECT_FALSE(Supported(Bytes("Hello, world.\r\nA plain text file.\r\n"), "readme.png"));
    EXPECT_FALSE(Supported(Bytes("表示されない説明書です。"), "説明.jpg"));
    EXPECT_FALSE(Supported({}, "empty.gif"));
    EXPECT_FALSE(Supported({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}));  // one byte short
    EXPECT_FALSE(Supported({0xFF, 0xD8, 0x00}));
    EXPECT_FALSE(Supported(Bytes("GIF90a")));
    EXPECT_EQ(Library().isSupported("x.png", nullptr), 0);
}

LONGLONG FilePosition(HANDLE file) {
    LARGE_INTEGER position = {};
    SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT);
    return position.QuadPart;
}

// Older 32-bit hosts hand over the open file's handle (its high word zero)
// instead of the first bytes: the head is read through the handle from the
// start, wherever the host left its position, and that position is kept.
// A 64-bit host always passes the bytes: there such a value is no header,
// and the file is not touched.
TEST(IsSupported, ReadsTheHeadThroughAFileHandleIn32BitHostsOnly) {
    constexpr bool kHandlesRead = sizeof(void*) == 4;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool supported;
    } cases[] = {
        {"picture.bmp", Written(&CodecLibrary::SaveBmp), true},
        {"picture.png", Written(&CodecLibrary::SavePng), true},
        {"photo.jpg", Written(&CodecLibrary::SaveJpeg), true},
        {"readme.png", Bytes("Hello, world.\r\nA plain text file.\r\n"), false},
        {"empty.gif", {}, false},
    };
    testing_support::TempFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder / c.name;
        WriteFileBytes(path, c.bytes);
        base::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file) << c.name;
        ASSERT_LT(reinterpret_cast<uintptr_t>(file.get()), 0x10000u) << "not the handle form";
        LARGE_INTEGER middle = {};
        middle.QuadPart = std::min<LONGLONG>(5, static_cast<LONGLONG>(c.bytes.size()));
        SetFilePointerEx(file.get(), middle, nullptr, FILE_BEGIN);

        EXPECT_EQ(Library().isSupported(c.name, file.get()) != 0, kHandlesRead && c.supported) << c.name;
        EXPECT_EQ(FilePosition(file.get()), middle.QuadPart) << c.name;
    }

    // A handle that is no longer open is declined, not read as an address.
    HANDLE closed = CreateFileA((folder / "picture.png").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(closed, INVALID_HANDLE_VALUE);
    CloseHandle(closed);
    EXPECT_EQ(Library().isSupported("picture.png", closed), 0);
}

void ExpectRgb(const DibView& view, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t rgb[3];
    view.RgbAt(x, y, rgb);
    EXPECT_EQ(rgb[0], r) << x << "," << y;
    EXPECT_EQ(rgb[1], g) << x << "," << y;
    EXPECT_EQ(rgb[2], b) << x << "," << y;
}

TEST(OtherFormats, ReadsGifAndTiff) {
    DecodedDib gif;
    ASSERT_EQ(DecodeMemory(TinyGif(), gif), 0);
    const DibView g(gif);
    EXPECT_EQ(g.width(), 1);
    EXPECT_LE(g.bitCount(), 8);
    ExpectRgb(g, 0, 0, 255, 0, 0);

    DecodedDib tiff;
    ASSERT_EQ(DecodeMemory(TinyTiff(), tiff), 0);
    const DibView t(tiff);
    ASSERT_EQ(t.width(), 2);
    ASSERT_EQ(t.height(), 2);
    ExpectRgb(t, 0, 0, 255, 0, 0);
    ExpectRgb(t, 1, 0, 0, 255, 0);
    ExpectRgb(t, 0, 1, 0, 0, 255);
    ExpectRgb(t, 1, 1, 255, 255, 255);
}

// The record's fields before the padding a 64-bit record has, and no text.
void ExpectSameInfo(const susie::PictureInfoRecord& actual, const susie::PictureInfoRecord& expected) {
    constexpr size_t kFields = offsetof(susie::PictureInfoRecord, colorDepth) + sizeof(actual.colorDepth);
    EXPECT_EQ(std::memcmp(&actual, &expected, kFields), 0) << "picture information";
    EXPECT_EQ(actual.hInfo, nullptr);
}

// A name code page 932 cannot hold: the narrow exports are given the
// system's best guess at it, which names no file.
bool FitsCodePage932(const std::wstring& name) {
    BOOL lost = FALSE;
    WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &lost);
    return !lost;
}

std::string InAnsiCodePage(const std::wstring& name) {
    std::string narrow(name.size() * 2 + 1, '\0');
    narrow.resize(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, narrow.data(),
                                                          static_cast<int>(narrow.size()), nullptr, nullptr)));
    if (!narrow.empty()) narrow.pop_back();
    return narrow;
}

// Through the wide exports a picture named so, in a folder named so, reads
// as the same bytes do from memory, at the start of the file and further
// in, for every format and decoder path.
TEST(WideNames, PicturesCodePage932CannotNameDecodeAsFromMemory) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::wstring name;
    } cases[] = {
        {"BMP", Written(&CodecLibrary::SaveBmp), L"바다 🌊.bmp"},
        {"PNG", Written(&CodecLibrary::SavePng), L"사진 📷.png"},
        {"JPEG", Written(&CodecLibrary::SaveJpeg), L"풍경 😀.jpg"},
        {"GIF", TinyGif(), L"움직임 🎞.gif"},
        {"TIFF", TinyTiff(), L"문서 📄.tif"},
    };
    testing_support::TempFolder temp;
    const std::wstring folder = testing_support::Wide(temp.Path()) + L"\\보관 🗂";
    ASSERT_FALSE(FitsCodePage932(folder));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(FitsCodePage932(c.name));
        DecodedDib expected;
        ASSERT_EQ(DecodeMemory(c.bytes, expected), 0);
        susie::PictureInfoRecord expectedInfo = {};
        ASSERT_EQ(PictureInfoMemory(c.bytes, expectedInfo), 0);

        const std::wstring path = folder + L"\\" + c.name;
        for (const size_t offset : {size_t{0}, size_t{1000}}) {
            SCOPED_TRACE(testing::Message() << "offset " << offset);
            WriteFileBytes(path, c.bytes, offset);
            susie::PictureInfoRecord info;
            std::memset(&info, 0xCC, sizeof(info));
            ASSERT_EQ(PictureInfoFile(path, static_cast<LONG_PTR>(offset), info), 0);
            ExpectSameInfo(info, expectedInfo);
            for (const bool preview : {false, true}) {
                DecodedDib decoded;
                ASSERT_EQ(DecodeFile(path, static_cast<LONG_PTR>(offset), decoded, preview), 0) << preview;
                EXPECT_EQ(decoded.info, expected.info);
                EXPECT_TRUE(decoded.bits == expected.bits) << "rows, preview " << preview;
            }
        }
        DecodedDib narrow;
        EXPECT_EQ(DecodeFile(InAnsiCodePage(path), 0, narrow), susie::kReadError);
    }
    DecodedDib missing;
    const std::wstring absent = folder + L"\\없음.png";
    EXPECT_EQ(DecodeFile(absent, 0, missing), susie::kReadError);
    susie::PictureInfoRecord info = {};
    EXPECT_EQ(Library().getPictureInfoW(nullptr, 0, 0, &info), susie::kReadError);
}

// The offset of file input is an unsigned value of the pointer's width: a
// picture 3 GiB into a (sparse) file, a negative LONG_PTR in a 32-bit host,
// and 5 GiB in, which only a 64-bit host can say.
TEST(FileInput, OffsetsAreUnsignedAndPointerSized) {
    const std::vector<uint8_t> png = Written(&CodecLibrary::SavePng);
    DecodedDib expected;
    ASSERT_EQ(DecodeMemory(png, expected), 0);
    std::vector<uint64_t> offsets = {3ull << 30};
    if (sizeof(void*) == 8) offsets.push_back(5ull << 30);
    testing_support::TempFolder folder;
    const std::string path = folder / "far.bin";
    for (const uint64_t offset : offsets) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        {
            base::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            ASSERT_TRUE(file);
            LARGE_INTEGER start;
            start.QuadPart = static_cast<LONGLONG>(offset);
            ASSERT_TRUE(SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN));
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(file.get(), png.data(), static_cast<DWORD>(png.size()), &written, nullptr));
        }
        const auto len = static_cast<LONG_PTR>(static_cast<ULONG_PTR>(offset));
        susie::PictureInfoRecord info = {};
        ASSERT_EQ(PictureInfoFile(path, len, info), 0);
        EXPECT_EQ(info.width, DibView(expected).width());
        DecodedDib decoded;
        ASSERT_EQ(DecodeFile(path, len, decoded), 0);
        EXPECT_TRUE(decoded.bits == expected.bits);
        ASSERT_EQ(DecodeFile(testing_support::Wide(path), len, decoded), 0);
        EXPECT_TRUE(decoded.bits == expected.bits);
        // One byte further in, the picture is no longer what is there.
        EXPECT_NE(DecodeFile(path, len + 1, decoded), 0);
    }
}

// Pictures of 16 bits a channel come down to 8: the high byte of each.
enum class Container { kPng, kTiff };

struct DeepCase {
    const char* name;
    Container container;
    int channels;          // of the file: grey, grey and alpha, RGB, RGBA
    bool premultiplied;    // TIFF with associated alpha
    int expectedBitCount;  // 8: grey palette; 32: alpha kept
};

const DeepCase kDeepCases[] = {
    {"png_rgb", Container::kPng, 3, false, 24},
    {"png_rgba", Container::kPng, 4, false, 32},
    {"png_gray", Container::kPng, 1, false, 8},
    {"png_gray_alpha", Container::kPng, 2, false, 32},
    {"tiff_rgb", Container::kTiff, 3, false, 24},
    {"tiff_rgba", Container::kTiff, 4, false, 32},
    {"tiff_rgba_premultiplied", Container::kTiff, 4, true, 32},
    {"tiff_gray", Container::kTiff, 1, false, 8},
};

void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

// The straight (unpremultiplied) value of a channel. Its high byte differs
// from its low byte and from its neighbours', so taking the wrong byte or
// the wrong channel shows; alpha is at least a quarter, so that
// premultiplying loses little.
uint16_t StraightSample(int32_t x, int32_t y, int channel, int channels) {
    auto high = static_cast<uint8_t>(x * 37 + y * 71 + channel * 101 + 19);
    if ((channels == 2 || channels == 4) && channel == channels - 1) high |= 0x40;
    return static_cast<uint16_t>(high << 8 | (high ^ 0xA5));
}

DeepPicture MakeDeepPicture(const DeepCase& c) {
    DeepPicture picture{5, 3, c.channels, {}};  // odd width: rows are padded
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t alpha = StraightSample(x, y, c.channels - 1, c.channels);
            for (int channel = 0; channel < c.channels; ++channel) {
                uint32_t sample = StraightSample(x, y, channel, c.channels);
                if (c.premultiplied && channel < c.channels - 1)
                    sample = (sample * alpha + 0x7FFF) / 0xFFFF;
                picture.samples.push_back(static_cast<uint16_t>(sample));
            }
        }
    return picture;
}

class DeepPictures : public testing::TestWithParam<DeepCase> {};

TEST_P(DeepPictures, DecodeToTheHighBytes) {
    const DeepCase& c = GetParam();
    const DeepPicture picture = MakeDeepPicture(c);
    const std::vector<uint8_t> bytes = c.container == Container::kPng
                                           ? DeepPng(picture)
                                           : DeepTiff(picture, c.premultiplied);
    susie::PictureInfoRecord info = {};
    ASSERT_EQ(PictureInfoMemory(bytes, info), 0);
    EXPECT_EQ(info.colorDepth, c.expectedBitCount);
    DecodedDib decoded;
    ASSERT_EQ(DecodeMemory(bytes, decoded), 0);
    const DibView view(decoded);
    ASSERT_EQ(view.width(), picture.width);
    ASSERT_EQ(view.height(), picture.height);
    ASSERT_EQ(view.bitCount(), c.expectedBitCount);

    const bool gray = c.channels <= 2, alpha = c.channels == 2 || c.channels == 4;
    // Recovering straight colour from premultiplied samples may round the
    // other way.
    const int tolerance = c.premultiplied ? 1 : 0;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            uint8_t rgb[3];
            view.RgbAt(x, y, rgb);
            for (int i = 0; i < 3; ++i) {
                const uint16_t expected = StraightSample(x, y, gray ? 0 : i, c.channels);
                EXPECT_LE(std::abs(rgb[i] - (expected >> 8)), tolerance)
                    << "pixel " << x << "," << y << " channel " << i;
            }
            if (alpha) {
                EXPECT_EQ(view.ChannelsAt(x, y).value[3], picture.At(x, y, c.channels - 1) >> 8u)
                    << "alpha of pixel " << x << "," << y;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(SixteenBitChannels, DeepPictures, testing::ValuesIn(kDeepCases),
                         [](const testing::TestParamInfo<DeepCase>& info) {
                             return info.param.name;
                         });

TEST(Preview, IsThePictureItself) {
    const std::vector<uint8_t> png = Written(&CodecLibrary::SavePng);
    HLOCAL info = nullptr, bits = nullptr;
    ASSERT_EQ(Library().getPreview(reinterpret_cast<LPCSTR>(png.data()), static_cast<LONG_PTR>(png.size()),
                                   susie::kInputMemory, &info, &bits, nullptr, 0),
              0);
    DecodedDib picture;
    ASSERT_EQ(DecodeMemory(png, picture), 0);
    EXPECT_EQ(LocalSize(bits), picture.bits.size());
    EXPECT_EQ(std::memcmp(LocalLock(bits), picture.bits.data(), picture.bits.size()), 0);
    LocalUnlock(bits);
    LocalFree(info);
    LocalFree(bits);
}

struct ProgressLog {
    int calls = 0;
    int stopAtCall = 0;  // 0: never
};

int __stdcall CountingProgress(int num, int denom, LONG_PTR data) {
    auto* log = reinterpret_cast<ProgressLog*>(data);
    EXPECT_GE(num, 0);
    EXPECT_LE(num, denom);
    return ++log->calls == log->stopAtCall ? 1 : 0;
}

TEST(Progress, IsReportedAndCanStopTheDecoding) {
    const std::vector<uint8_t> png = Written(&CodecLibrary::SavePng);
    for (int stopAt : {0, 1, 2}) {
        ProgressLog log{0, stopAt};
        HLOCAL info = nullptr, bits = nullptr;
        const int result = Library().getPicture(reinterpret_cast<LPCSTR>(png.data()),
                                                static_cast<LONG_PTR>(png.size()), susie::kInputMemory,
                                                &info, &bits, CountingProgress,
                                                reinterpret_cast<LONG_PTR>(&log));
        EXPECT_GE(log.calls, 1);
        if (stopAt == 0) {
            EXPECT_EQ(result, 0);
            LocalFree(info);
            LocalFree(bits);
        } else {
            EXPECT_EQ(result, 1) << "aborted at call " << stopAt;
            EXPECT_EQ(info, nullptr);
            EXPECT_EQ(bits, nullptr);
        }
    }
}

// The title of the first visible dialog of a thread, cancelling it.
BOOL CALLBACK CancelDialog(HWND window, LPARAM title) {
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    if (std::wstring(cls) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    // A dialog already told to close may be gone by the time its title is
    // asked for: the first title seen is kept.
    wchar_t text[64] = {};
    auto& seen = *reinterpret_cast<std::wstring*>(title);
    if (GetWindowTextW(window, text, 64) > 0 && seen.empty()) seen = text;
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return FALSE;
}

// A host built with another compiler sees the object as a pointer to a table
// of four functions in this order, each taking the object first on the
// stack: the slots are called here by position, not through the class.
TEST(CodecObject, IsOneObjectWithFourOperations) {
    CodecLibrary* object = Library().getModuleInstance(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Library().getModuleInstance(0), object);
    EXPECT_EQ(Library().configurationDlg(nullptr, 7), -1);

    using Slot = void (*)();
    using Save = int(__stdcall*)(void* self, const char* path, int reserved, const BITMAPINFO* info,
                                 const void* bits);
    using ShowDialog = int(__stdcall*)(void* self, HWND owner);
    const Slot* slots = *reinterpret_cast<const Slot* const*>(object);

    const auto source = MakeDib(DibShape{24});
    testing_support::TempFolder folder;
    const struct {
        const char* name;
        std::vector<uint8_t> signature;
    } writers[] = {
        {"slot0", {'B', 'M'}},
        {"slot1", {0x89, 'P', 'N', 'G'}},
        {"slot2", {0xFF, 0xD8, 0xFF}},
    };
    for (size_t slot = 0; slot < std::size(writers); ++slot) {
        const std::string path = folder / writers[slot].name;
        ASSERT_EQ(reinterpret_cast<Save>(slots[slot])(object, path.c_str(), 0, source->header(),
                                                      source->bits.data()),
                  0)
            << "slot " << slot;
        const std::vector<uint8_t> written = ReadFileBytes(path);
        const std::vector<uint8_t>& signature = writers[slot].signature;
        EXPECT_TRUE(written.size() >= signature.size() &&
                    std::equal(signature.begin(), signature.end(), written.begin()))
            << "slot " << slot;
    }

    // The fourth shows the settings dialog, modal on this thread; another
    // thread cancels whatever dialog this thread shows until the call returns.
    std::atomic<bool> returned{false};
    std::wstring title;
    std::thread canceller([&, thread = GetCurrentThreadId()] {
        while (!returned) {
            EnumThreadWindows(thread, CancelDialog, reinterpret_cast<LPARAM>(&title));
            Sleep(20);
        }
    });
    reinterpret_cast<ShowDialog>(slots[3])(object, nullptr);
    returned = true;
    canceller.join();
    EXPECT_EQ(title, L"Pixlode の設定");
}

}  // namespace
}  // namespace codec_test
