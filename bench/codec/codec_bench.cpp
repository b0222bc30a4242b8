// Makes COUNT photograph-like pictures between MIN_MP and MAX_MP megapixels,
// stores each as BMP in WORK_DIR (the input of the native comparison), then
// converts each BMP file to PNG and to JPEG through pixlode.dll as the
// program does (GetPicture, then the codec's writer), each step REPEAT times,
// and prints the median times (ms) and the sizes (bytes):
//   picture INDEX WIDTH HEIGHT DECODE_MS
//   png INDEX MS BYTES
//   jpeg INDEX QUALITY OPTIMIZED MS BYTES      (one line per JPEG setting)
// and each JPEG file of the standard-table settings decoded back from
// memory, by the library's GetPicture and by the platform decoder path
// (wic_decoder.h, built in here), which GetPicture used before:
//   jpegdecode INDEX QUALITY FILE OURS_MS PLATFORM_MS
// and the PNG file decoded back the same two ways:
//   pngdecode INDEX OURS_MS PLATFORM_MS
// Last, the pool figure: every picture encoded by THREADS threads at once,
// as a batch conversion does, against the same encodes one after another:
//   pool FORMAT THREADS SERIAL_MS PARALLEL_MS
//   codec_bench.exe WORK_DIR COUNT MIN_MP MAX_MP REPEAT THREADS
#include "codec_library.h"
#include "photographs.h"
#include "susie_plugin.h"
#include "wic_decoder.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kSettingsKey[] = "Software\\Oskel\\Pixlode";

// The JPEG settings measured: the reference quality with and without
// optimised Huffman tables (chroma at full resolution), and a lower quality
// whose chroma is halved both ways.
struct JpegSetting {
    DWORD quality;
    DWORD optimized;
};
constexpr JpegSetting kJpegSettings[] = {{90, 0}, {90, 1}, {75, 1}};

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

double NowMs() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The median time of REPEAT runs of work, which returns false on failure.
double MedianMs(int repeat, const std::function<bool()>& work, bool& ok) {
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        const double start = NowMs();
        ok = work() && ok;
        times.push_back(NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::vector<char> FileBytes(const std::string& path) {
    std::vector<char> bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    bytes.resize(read);
    CloseHandle(file);
    return bytes;
}

long long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The sizes: evenly spread between the bounds, in a round of common shapes.
void SizeOf(int index, int count, double minMp, double maxMp, int32_t& width, int32_t& height) {
    static const double kAspects[] = {4.0 / 3, 3.0 / 2, 16.0 / 9, 1.0, 3.0 / 4, 2.0 / 3};
    const double mp = count > 1 ? minMp + (maxMp - minMp) * index / (count - 1) : minMp;
    const double aspect = kAspects[index % 6];
    width = static_cast<int32_t>(std::lround(std::sqrt(mp * 1e6 * aspect)));
    height = static_cast<int32_t>(std::lround(mp * 1e6 / width));
}

// The run's encoder settings, and the user's own put back afterwards.
class SettingsForRun {
public:
    SettingsForRun() {
        RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key_, nullptr);
        for (Saved& s : saved_) s.had = Read(s.name, s.value);
        Set(kJpegSettings[0]);
        Write("PngInterlace", 0);
    }
    ~SettingsForRun() {
        for (const Saved& s : saved_) {
            if (s.had)
                Write(s.name, s.value);
            else
                RegDeleteValueA(key_, s.name);
        }
        RegCloseKey(key_);
    }
    void Set(const JpegSetting& jpeg) {
        Write("JpegQuality", jpeg.quality);
        Write("JpegOptimizeHuffman", jpeg.optimized);
    }

private:
    struct Saved {
        const char* name;
        DWORD value = 0;
        bool had = false;
    };
    bool Read(const char* name, DWORD& value) {
        DWORD size = sizeof(value);
        return RegQueryValueExA(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                                &size) == ERROR_SUCCESS;
    }
    void Write(const char* name, DWORD value) {
        RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof(value));
    }
    HKEY key_ = nullptr;
    Saved saved_[3] = {{"JpegQuality"}, {"JpegOptimizeHuffman"}, {"PngInterlace"}};
};

struct Decoded {
    HLOCAL info = nullptr, bits = nullptr;
    ~Decoded() {
        if (info) LocalUnlock(info), LocalFree(info);
        if (bits) LocalUnlock(bits), LocalFree(bits);
    }
    const BITMAPINFO* header() const { return static_cast<const BITMAPINFO*>(LocalLock(info)); }
    const void* pixels() const { return LocalLock(bits); }
};

// A file decoded from memory by GetPicture and by the platform decoder
// path, the median of REPEAT runs of each.
struct DecodeTimes {
    double oursMs, platformMs;
};

DecodeTimes TimeDecoding(susie::GetPictureFn getPicture, const std::vector<char>& bytes, int repeat,
                         bool& ok) {
    DecodeTimes times;
    times.oursMs = MedianMs(repeat, [&] {
        Decoded back;
        return getPicture(bytes.data(), static_cast<long>(bytes.size()), susie::kInputMemory,
                          &back.info, &back.bits, nullptr, 0) == 0;
    }, ok);
    times.platformMs = MedianMs(repeat, [&] {
        Decoded back;
        return pixlode::DecodePictureWithWic(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size(), back.info, back.bits) == 0;
    }, ok);
    return times;
}

using Writer = int(__stdcall CodecLibrary::*)(const char*, int, const BITMAPINFO*, const void*);

// Every picture through one writer: one after another, then by THREADS
// threads taking the next picture as they become free.
void PoolFigure(CodecLibrary* codec, Writer writer, const char* format,
                const std::vector<Decoded>& pictures, const std::string& work, int threads) {
    auto encode = [&](size_t i) {
        const std::string path = work + "pool" + std::to_string(i) + "." + format;
        return (codec->*writer)(path.c_str(), 0, pictures[i].header(), pictures[i].pixels()) == 0;
    };
    bool ok = true;
    const double serialStart = NowMs();
    for (size_t i = 0; i < pictures.size(); ++i) ok = encode(i) && ok;
    const double serial = NowMs() - serialStart;

    std::atomic<size_t> next{0};
    std::atomic<bool> allOk{true};
    const double parallelStart = NowMs();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < pictures.size();)
                if (!encode(i)) allOk = false;
        });
    for (std::thread& thread : pool) thread.join();
    const double parallel = NowMs() - parallelStart;
    if (!ok || !allOk) {
        std::fprintf(stderr, "the pool's %s writes failed\n", format);
        return;
    }
    std::printf("pool %s %d %.1f %.1f\n", format, threads, serial, parallel);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: codec_bench WORK_DIR COUNT MIN_MP MAX_MP REPEAT THREADS\n");
        return 2;
    }
    const std::string work = std::string(argv[1]) + "\\";
    const int count = std::atoi(argv[2]);
    const double minMp = std::atof(argv[3]), maxMp = std::atof(argv[4]);
    const int repeat = std::max(1, std::atoi(argv[5]));
    const int threads = std::max(1, std::atoi(argv[6]));

    char self[MAX_PATH];
    std::string folder(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
    folder.resize(folder.find_last_of('\\') + 1);
    HMODULE pixlode = LoadLibraryA((folder + "pixlode.dll").c_str());
    const auto getPicture = Bind<susie::GetPictureFn>(pixlode, susie::kExportGetPicture);
    const auto getInstance = Bind<GetModuleInstanceFn>(pixlode, kExportGetModuleInstance);
    CodecLibrary* codec = getInstance ? getInstance(0) : nullptr;
    if (!getPicture || !codec) {
        std::fprintf(stderr, "pixlode.dll is not loadable from %s\n", folder.c_str());
        return 1;
    }
    SettingsForRun settings;

    std::vector<Decoded> decodedPictures(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int32_t width = 0, height = 0;
        SizeOf(i, count, minMp, maxMp, width, height);
        const std::string name = work + "photo" + std::to_string(i);
        {
            const codec_bench::Picture photo =
                codec_bench::MakePhotograph(static_cast<uint32_t>(i), width, height);
            if (codec->SaveBmp((name + ".bmp").c_str(), 0, photo.header(), photo.bits.data()) != 0) {
                std::fprintf(stderr, "cannot write %s.bmp\n", name.c_str());
                return 1;
            }
        }
        bool ok = true;
        Decoded& decoded = decodedPictures[static_cast<size_t>(i)];
        const double decodeMs = MedianMs(repeat, [&] {
            if (decoded.info) LocalUnlock(decoded.info), LocalFree(decoded.info);
            if (decoded.bits) LocalUnlock(decoded.bits), LocalFree(decoded.bits);
            decoded.info = decoded.bits = nullptr;
            return getPicture((name + ".bmp").c_str(), 0, 0, &decoded.info, &decoded.bits,
                              nullptr, 0) == 0;
        }, ok);
        if (!ok) {
            std::fprintf(stderr, "GetPicture %s.bmp failed\n", name.c_str());
            return 1;
        }
        std::printf("picture %d %ld %ld %.1f\n", i, static_cast<long>(width),
                    static_cast<long>(height), decodeMs);
        const BITMAPINFO* header = decoded.header();
        const void* pixels = decoded.pixels();
        const double pngMs = MedianMs(repeat, [&] {
            return codec->SavePng((name + ".png").c_str(), 0, header, pixels) == 0;
        }, ok);
        std::printf("png %d %.1f %lld\n", i, pngMs, FileSize(name + ".png"));
        {
            const DecodeTimes times = TimeDecoding(getPicture, FileBytes(name + ".png"), repeat, ok);
            std::printf("pngdecode %d %.1f %.1f\n", i, times.oursMs, times.platformMs);
        }
        for (const JpegSetting& jpeg : kJpegSettings) {
            settings.Set(jpeg);
            const std::string file = name + "_q" + std::to_string(jpeg.quality) + ".jpg";
            const double jpegMs = MedianMs(repeat, [&] {
                return codec->SaveJpeg(file.c_str(), 0, header, pixels) == 0;
            }, ok);
            std::printf("jpeg %d %lu %lu %.1f %lld\n", i, jpeg.quality, jpeg.optimized, jpegMs,
                        FileSize(file));
            if (jpeg.optimized && jpeg.quality == 90) continue;  // decodes as the other q90
            const DecodeTimes times = TimeDecoding(getPicture, FileBytes(file), repeat, ok);
            std::printf("jpegdecode %d %lu %s %.1f %.1f\n", i, jpeg.quality, file.c_str(),
                        times.oursMs, times.platformMs);
        }
        if (!ok) {
            std::fprintf(stderr, "writing %s failed\n", name.c_str());
            return 1;
        }
        std::fflush(stdout);
    }
    settings.Set(kJpegSettings[1]);
    PoolFigure(codec, &CodecLibrary::SaveJpeg, "jpg", decodedPictures, work, threads);
    PoolFigure(codec, &CodecLibrary::SavePng, "png", decodedPictures, work, threads);
    return 0;
}
