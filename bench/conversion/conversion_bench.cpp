// The batch conversion "フォルダ(&D)" on a tree of photographs, through the
// program's own operation (operations::ConvertFolderTree) with the real
// codec library, as the progress dialog's worker runs it.
//
//   conversion_bench.exe make TREE COUNT MIN_MP MAX_MP
//     writes COUNT photograph-like JPEG files (quality 90) of MIN_MP to
//     MAX_MP megapixels into TREE, ten to a sub-folder;
//   conversion_bench.exe run TREE OUT TYPE THREADS
//     converts TREE with its sub-folders into OUT as TYPE (1 JPEG, 2 PNG),
//     decoding and encoding on THREADS threads besides the worker (0: on
//     the worker; "pool": the pool's own size),
//     and prints: run TYPE THREADS SECONDS ITEMS FAILURES PEAK_MB
//   conversion_bench.exe decode TREE
//     only decodes every picture of TREE on one thread, and prints:
//     decode SECONDS PICTURES
//
// --in-process before run or decode runs the plug-ins (the codec library's
// reading entry among them) in this process instead of the host process,
// to show what the host costs.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app_context.h"
#include "batch_conversion.h"
#include "failure_boxes.h"
#include "message_box.h"
#include "photographs.h"
#include "picture_file.h"
#include "picture_writer.h"
#include "plugin_calls.h"
#include "plugin_selection.h"
#include "working_set.h"

namespace {

std::string ProgramFolder() {
    char self[MAX_PATH];
    std::string folder(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

void SetJpegQuality(DWORD quality) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Oskel\\Pixlode", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueExA(key, "JpegQuality", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&quality), sizeof quality);
    DWORD interlace = 0;
    RegSetValueExA(key, "PngInterlace", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&interlace), sizeof interlace);
    RegCloseKey(key);
}

struct CountingProgress : operations::Progress {
    bool Step(const char*, int n) override {
        if (n == kCountItem) ++items;
        return true;
    }
    int items = 0;
};

int g_failures = 0;
int CountFailures(HWND, const char* text, const char* caption, UINT) {
    for (const char* c = text; *c; ++c) g_failures += *c == '\n';
    std::fprintf(stderr, "box %s:\n%s\n", caption, text);
    return IDOK;
}

int Make(const std::string& tree, int count, double minMp, double maxMp) {
    core::AppContext context((ProgramFolder() + "pixlode.dll").c_str());
    context.SetRegistryCleared();  // leaves the program's settings alone
    if (!context.Codec()) return 1;
    SetJpegQuality(90);
    static const double kAspects[] = {4.0 / 3, 3.0 / 2, 16.0 / 9, 1.0, 3.0 / 4, 2.0 / 3};
    for (int i = 0; i < count; ++i) {
        const double mp = count > 1 ? minMp + (maxMp - minMp) * i / (count - 1) : minMp;
        const int32_t width = static_cast<int32_t>(std::lround(std::sqrt(mp * 1e6 * kAspects[i % 6])));
        const int32_t height = static_cast<int32_t>(std::lround(mp * 1e6 / width));
        std::string folder = tree + "\\set" + std::to_string(i / 10);
        CreateDirectoryA(folder.c_str(), nullptr);
        const codec_bench::Picture photo = codec_bench::MakePhotograph(static_cast<uint32_t>(i), width, height);
        std::string path = folder + "\\photo" + std::to_string(i) + ".jpg";
        if (context.Codec()->SaveJpeg(path.c_str(), 0, photo.header(), photo.bits.data()) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

int Run(const std::string& tree, const std::string& out, int type, int threads) {
    core::AppContext context((ProgramFolder() + "pixlode.dll").c_str());
    context.SetRegistryCleared();
    if (!context.Codec()) return 1;
    SetJpegQuality(90);
    context.Settings().OutPathType = 2;
    context.Settings().OutPath = out;
    context.Settings().OutImageType = type;
    context.Settings().extractSubfolders = true;
    operations::SetEncodingThreads(threads);
    core::SetMessageBoxHandler(CountFailures);
    CountingProgress progress;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const operations::Outcome outcome = operations::ConvertFolderTree(context, tree, progress);
    QueryPerformanceCounter(&end);
    operations::ShowOutcome(nullptr, outcome);
    std::printf("run %d %d %.3f %d %d %.0f\n", type, threads,
                static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart, progress.items, g_failures,
                bench::ReadWorkingSet().peakMiB);
    return 0;
}

// Where the worker's own time goes: the decoding alone, by the plug-in that
// the operation would pick.
void DecodeFolder(core::AppContext& context, const std::string& folder, int& pictures) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            DecodeFolder(context, path, pictures);
            continue;
        }
        core::PluginModule* plugin = core::SelectForFile(context.Catalogue(), path.c_str(), 0);
        operations::DecodedPicture picture;
        if (plugin && picture.Decode(*plugin, path.c_str(), 0, 0) == 0) ++pictures;
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

int Decode(const std::string& tree) {
    core::AppContext context((ProgramFolder() + "pixlode.dll").c_str());
    context.SetRegistryCleared();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    int pictures = 0;
    DecodeFolder(context, tree, pictures);
    QueryPerformanceCounter(&end);
    std::printf("decode %.3f %d\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart, pictures);
    return 0;
}

// Without its host the program runs the plug-ins in its own process:
// then the figures printed are not the host's.
int HostedOrSaid(bool inProcess, int result) {
    if (inProcess || !core::PluginsInProcess()) return result;
    std::fprintf(stderr, "the plug-ins ran in this process, not in the host\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A plug-in that fails is told as the program tells it, in a box that
    // the handler prints and counts.
    shell::FailureBoxes failureBoxes;
    const bool inProcess = argc > 1 && std::string(argv[1]) == "--in-process";
    if (inProcess) {
        // Before any context loads a plug-in: the mode holds for plug-ins
        // loaded after it is set.
        core::SetPluginsInProcess(true);
        --argc, ++argv;
    }
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 6) return Make(argv[2], std::atoi(argv[3]), std::atof(argv[4]), std::atof(argv[5]));
    if (mode == "decode" && argc == 3) return HostedOrSaid(inProcess, Decode(argv[2]));
    if (mode == "run" && argc == 6) {
        int threads = std::string(argv[5]) == "pool" ? operations::PoolThreads() : std::atoi(argv[5]);
        return HostedOrSaid(inProcess, Run(argv[2], argv[3], std::atoi(argv[4]), threads));
    }
    std::fprintf(stderr,
                 "usage: conversion_bench make TREE COUNT MIN_MP MAX_MP\n"
                 "       conversion_bench [--in-process] run TREE OUT TYPE THREADS\n"
                 "       conversion_bench [--in-process] decode TREE\n");
    return 2;
}
