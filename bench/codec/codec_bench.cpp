// Makes COUNT photograph-like pictures between MIN_MP and MAX_MP megapixels,
// stores each as BMP in WORK_DIR (the input of the native comparison), then
// converts each BMP file to PNG and to JPEG through pixlode.dll as the
// program does (GetPicture, then the codec's writer) and prints one line a
// picture:
//   picture INDEX WIDTH HEIGHT DECODE_MS PNG_MS JPEG_MS PNG_BYTES JPEG_BYTES
//   codec_bench.exe WORK_DIR COUNT MIN_MP MAX_MP JPEG_QUALITY
#include "codec_library.h"
#include "photographs.h"
#include "susie_plugin.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char kSettingsKey[] = "Software\\Oskel\\Pixlode";

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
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
    explicit SettingsForRun(DWORD quality) {
        RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key_, nullptr);
        hadQuality_ = Read("JpegQuality", quality_);
        hadInterlace_ = Read("PngInterlace", interlace_);
        Write("JpegQuality", quality);
        Write("PngInterlace", 0);
    }
    ~SettingsForRun() {
        if (hadQuality_) Write("JpegQuality", quality_); else RegDeleteValueA(key_, "JpegQuality");
        if (hadInterlace_) Write("PngInterlace", interlace_); else RegDeleteValueA(key_, "PngInterlace");
        RegCloseKey(key_);
    }

private:
    bool Read(const char* name, DWORD& value) {
        DWORD size = sizeof(value);
        return RegQueryValueExA(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
               ERROR_SUCCESS;
    }
    void Write(const char* name, DWORD value) {
        RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }
    HKEY key_ = nullptr;
    DWORD quality_ = 0, interlace_ = 0;
    bool hadQuality_ = false, hadInterlace_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: codec_bench WORK_DIR COUNT MIN_MP MAX_MP JPEG_QUALITY\n");
        return 2;
    }
    const std::string work = std::string(argv[1]) + "\\";
    const int count = std::atoi(argv[2]);
    const double minMp = std::atof(argv[3]), maxMp = std::atof(argv[4]);
    const DWORD quality = static_cast<DWORD>(std::atoi(argv[5]));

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
    const SettingsForRun settings(quality);

    for (int i = 0; i < count; ++i) {
        int32_t width = 0, height = 0;
        SizeOf(i, count, minMp, maxMp, width, height);
        const std::string name = work + "photo" + std::to_string(i);
        {
            const codec_bench::Picture photo = codec_bench::MakePhotograph(static_cast<uint32_t>(i), width, height);
            if (codec->SaveBmp((name + ".bmp").c_str(), 0, photo.header(), photo.bits.data()) != 0) {
                std::fprintf(stderr, "cannot write %s.bmp\n", name.c_str());
                return 1;
            }
        }
        LARGE_INTEGER t0, t1, t2, t3;
        QueryPerformanceCounter(&t0);
        HLOCAL info = nullptr, bits = nullptr;
        const int decoded = getPicture((name + ".bmp").c_str(), 0, 0, &info, &bits, nullptr, 0);
        QueryPerformanceCounter(&t1);
        if (decoded != 0) {
            std::fprintf(stderr, "GetPicture %s.bmp: %d\n", name.c_str(), decoded);
            return 1;
        }
        const auto* header = static_cast<const BITMAPINFO*>(LocalLock(info));
        const void* pixels = LocalLock(bits);
        const int png = codec->SavePng((name + ".png").c_str(), 0, header, pixels);
        QueryPerformanceCounter(&t2);
        const int jpeg = codec->SaveJpeg((name + ".jpg").c_str(), 0, header, pixels);
        QueryPerformanceCounter(&t3);
        LocalUnlock(info);
        LocalUnlock(bits);
        LocalFree(info);
        LocalFree(bits);
        if (png != 0 || jpeg != 0) {
            std::fprintf(stderr, "writing %s: PNG %d, JPEG %d\n", name.c_str(), png, jpeg);
            return 1;
        }
        std::printf("picture %d %ld %ld %.1f %.1f %.1f %lld %lld\n", i, static_cast<long>(width),
                    static_cast<long>(height), Milliseconds(t0, t1), Milliseconds(t1, t2),
                    Milliseconds(t2, t3), FileSize(name + ".png"), FileSize(name + ".jpg"));
        std::fflush(stdout);
    }
    return 0;
}
