// What the plug-in host process costs, against calling the same plug-ins in
// the program's own process:
//   - a round trip: GetPluginInfo(0) and IsSupported with its 2048 bytes;
//   - listing each archive in the real list page (the whole OpenArchive),
//     and its GetArchiveInfo alone;
//   - the 64-bit host against the 32-bit one: the round trip and the table
//     of our ZIP plug-in built for each (axzip.sph, axzip.spi);
//   - start-up: searching a folder of 200 plug-ins, against loading the
//     same 200 DLLs bare (LoadLibrary, two GetProcAddress, FreeLibrary).
// The best of a few rounds counts.
//
//   host_bench.exe PLUGIN_FOLDER_200 ARCHIVE...
//
// Run it from a folder whose only plug-in is the archive plug-in to
// measure: the catalogue is searched in the current directory.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app_context.h"
#include "bench_page.h"
#include "mbcs.h"
#include "plugin_calls.h"
#include "plugin_host.h"
#include "plugin_selection.h"
#include "prop_list.h"
#include "property_sheet.h"
#include "start_folders.h"

namespace {

using bench::BenchSheet;
using bench::Pump;
using bench::Seconds;

constexpr int kRounds = 5;

// The best of kRounds runs of fn, in seconds.
double Best(const std::function<void()>& fn) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        double start = Seconds();
        fn();
        best = std::min(best, Seconds() - start);
    }
    return best;
}

// Both modes of one measurement, in turns so that neither always runs
// first; the best of each.
struct Pair {
    double hosted = 1e30, local = 1e30;
};
Pair BothModes(const std::function<double()>& measure) {
    Pair pair;
    for (int turn = 0; turn < 4; ++turn) {
        const bool local = turn % 2 == 1;
        core::SetPluginsInProcess(local);
        double& figure = local ? pair.local : pair.hosted;
        figure = std::min(figure, measure());
    }
    core::SetPluginsInProcess(false);
    return pair;
}

void RoundTrips(core::AppContext& context, const char* archive) {
    constexpr int kCalls = 20000;
    char header[2048] = {};
    auto measure = [&](bool withHeader) {
        return [&, withHeader] {
            context.Reload();
            core::PluginModule* plugin = core::SelectForFile(context.Catalogue(), archive, 0);
            if (!plugin) return 0.0;
            return Best([&] {
                for (int i = 0; i < kCalls; ++i) {
                    if (withHeader) {
                        plugin->IsSupported("a.zip", header);
                    } else {
                        plugin->Type();
                    }
                }
            }) / kCalls;
        };
    };
    Pair info = BothModes(measure(false));
    Pair supported = BothModes(measure(true));
    std::printf("round trip      GetPluginInfo(0) %6.2f us hosted, %6.3f us in process: +%.2f us a call\n",
                info.hosted * 1e6, info.local * 1e6, (info.hosted - info.local) * 1e6);
    std::printf("                IsSupported      %6.2f us hosted, %6.3f us in process: +%.2f us a call\n",
                supported.hosted * 1e6, supported.local * 1e6, (supported.hosted - supported.local) * 1e6);
}

// One call after each of many gaps, in both modes: the median.
Pair CallAfterEachGap(core::AppContext& context, const char* archive, int calls, const std::function<void()>& gap) {
    return BothModes([&] {
        context.Reload();
        core::PluginModule* plugin = core::SelectForFile(context.Catalogue(), archive, 0);
        if (!plugin) return 0.0;
        std::vector<double> times;
        for (int i = 0; i < calls; ++i) {
            gap();
            double start = Seconds();
            plugin->Type();
            times.push_back(Seconds() - start);
        }
        std::nth_element(times.begin(), times.begin() + calls / 2, times.end());
        return times[calls / 2];
    });
}

// A call after the host has gone to sleep, as most calls of a listing are;
// and after a third of a millisecond of the program's own work, as in an
// extraction of small files (each written before the next is asked for).
void RoundTripAfterGaps(core::AppContext& context, const char* archive) {
    Pair idle = CallAfterEachGap(context, archive, 101, [] { Sleep(3); });
    std::printf("                after a pause    %6.1f us hosted, %6.3f us in process (median)\n", idle.hosted * 1e6,
                idle.local * 1e6);
    Pair work = CallAfterEachGap(context, archive, 1001, [] {
        for (const double until = Seconds() + 300e-6; Seconds() < until;) {
        }
    });
    std::printf("                after 0.3 ms of work %6.1f us hosted, %6.3f us in process (median)\n",
                work.hosted * 1e6, work.local * 1e6);
}

void HostStart(core::AppContext& context, const char* archive) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        context.Reload();
        core::PluginHost::Instance().Stop();
        double start = Seconds();
        core::SelectForFile(context.Catalogue(), archive, 0);
        best = std::min(best, Seconds() - start);
    }
    std::printf("host start      first selection after a new host: %.1f ms (the host's start and one load)\n",
                best * 1e3);
}

void Listing(core::AppContext& context, BenchSheet& sheet, const char* archive) {
    size_t rows = 0;
    Pair pair = BothModes([&] {
        context.Reload();
        return Best([&] {
            if (sheet.page.OpenArchive(archive, 0, nullptr) == 0) rows = sheet.page.List().GetItemCount();
            Pump();
        });
    });
    std::printf("listing %7zu rows  %9.1f ms hosted, %9.1f ms in process: %.3fx  %s\n", rows, pair.hosted * 1e3,
                pair.local * 1e3, pair.hosted / pair.local, core::GetFileNamePart(archive));
}

// The table alone, without the list page: where the host's share of a
// listing lies (the table crosses twice, into the data area and out).
void Table(core::AppContext& context, const char* archive) {
    Pair inside;
    Pair pair = BothModes([&] {
        context.Reload();
        core::PluginModule* plugin = core::SelectForFile(context.Catalogue(), archive, 0);
        if (!plugin) return 0.0;
        return Best([&] {
            HLOCAL table = nullptr;
            plugin->GetArchiveInfo(archive, 0, 0, &table);
            double& figure = core::PluginsInProcess() ? inside.local : inside.hosted;
            figure = std::min(figure, core::LastPluginCallSeconds());
            if (table) LocalFree(table);
        });
    });
    std::printf("  GetArchiveInfo   %9.1f ms hosted, %9.1f ms in process: %.3fx (inside the plug-in %.1f ms, %.1f ms)\n",
                pair.hosted * 1e3, pair.local * 1e3, pair.hosted / pair.local, inside.hosted * 1e3,
                inside.local * 1e3);
}

// The 64-bit host beside the 32-bit one: our ZIP plug-in of each width,
// from the bench's own folder, both in their hosts.
struct Widths {
    core::PluginModule spi, sph;
    bool loaded = false;
};
Widths& OurZipPlugins() {
    static Widths widths{core::PluginModule(core::ProgramFolder() + "axzip.spi"),
                         core::PluginModule(core::ProgramFolder() + "axzip.sph")};
    if (!widths.loaded) widths.loaded = widths.spi.Load() != 0 && widths.sph.Load() != 0;
    return widths;
}

void X64RoundTrips() {
    Widths& widths = OurZipPlugins();
    if (!widths.loaded) {
        std::printf("64-bit host     axzip.spi and axzip.sph are not both beside the bench\n");
        return;
    }
    constexpr int kCalls = 20000;
    char header[2048] = {};
    auto perCall = [&](const core::PluginModule& plugin, bool withHeader) {
        return Best([&] {
            for (int i = 0; i < kCalls; ++i) {
                if (withHeader) {
                    plugin.IsSupported("a.zip", header);
                } else {
                    plugin.Type();
                }
            }
        }) / kCalls;
    };
    for (bool withHeader : {false, true}) {
        const double x86 = perCall(widths.spi, withHeader), x64 = perCall(widths.sph, withHeader);
        std::printf("%s %6.2f us 64-bit host, %6.2f us 32-bit host: %.2fx\n",
                    withHeader ? "                IsSupported     " : "64-bit host     GetPluginInfo(0)", x64 * 1e6,
                    x86 * 1e6, x64 / x86);
    }
}

void X64Table(const char* archive) {
    Widths& widths = OurZipPlugins();
    if (!widths.loaded) return;
    auto list = [&](const core::PluginModule& plugin, double* inside) {
        *inside = 1e30;
        return Best([&] {
            HLOCAL table = nullptr;
            plugin.GetArchiveInfo(archive, 0, 0, &table);
            *inside = std::min(*inside, core::LastPluginCallSeconds());
            if (table) LocalFree(table);
        });
    };
    double inside86 = 0, inside64 = 0;
    const double x86 = list(widths.spi, &inside86), x64 = list(widths.sph, &inside64);
    std::printf("  GetArchiveInfo   %9.1f ms 64-bit host, %9.1f ms 32-bit host: %.3fx (inside the plug-in %.1f ms,"
                " %.1f ms; the rest %.1f ms, %.1f ms)\n",
                x64 * 1e3, x86 * 1e3, x64 / x86, inside64 * 1e3, inside86 * 1e3, (x64 - inside64) * 1e3,
                (x86 - inside86) * 1e3);
}

void StartUp(core::AppContext& context, const std::string& folder) {
    std::vector<std::string> paths;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*.spi").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do paths.push_back(folder + "\\" + found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);

    // Few rounds: every load of a DLL built with our static runtime keeps a
    // thread-local slot of the process that loaded it, and a process has
    // about a thousand. The host starts afresh each round; this process
    // loads 200 for each round of the other two.
    constexpr int kStartUpRounds = 2;
    auto best = [](const std::function<void()>& fn) {
        double result = 1e30;
        for (int round = 0; round < kStartUpRounds; ++round) {
            double start = Seconds();
            fn();
            result = std::min(result, Seconds() - start);
        }
        return result;
    };
    // The program's own start: the catalogue's search (the 200 as the
    // user's folder) and the codec's binding.
    const bool searchUserFolder = context.Settings().searchUserFolder;
    const std::string searchPath = context.Settings().SearchPath;
    context.Settings().searchUserFolder = true;
    context.Settings().SearchPath = folder;
    auto search = [&] { context.Reload(); };
    core::SetPluginsInProcess(false);
    double hosted = best([&] {
        // The program starts with no host: its start counts.
        core::PluginHost::Instance().Stop();
        search();
    });
    double bare = best([&] {
        for (const std::string& path : paths) {
            HMODULE module = LoadLibraryExA(path.c_str(), nullptr,
                                            LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
            GetProcAddress(module, "GetPluginInfo");
            GetProcAddress(module, "IsSupported");
            FreeLibrary(module);
        }
    });
    core::SetPluginsInProcess(true);
    double local = best(search);
    core::SetPluginsInProcess(false);
    context.Settings().searchUserFolder = searchUserFolder;
    context.Settings().SearchPath = searchPath;
    context.Reload();
    std::printf("start-up %zu plug-ins  bare loads %.1f ms, search hosted %.1f ms (%.2fx bare), in process %.1f ms"
                " (%.2fx bare)\n",
                paths.size(), bare * 1e3, hosted * 1e3, hosted / bare, local * 1e3, local / bare);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: host_bench PLUGIN_FOLDER ARCHIVE...\n");
        return 2;
    }
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);

    core::AppContext context;
    BenchSheet sheet(&context);
    if (!sheet.Create(nullptr)) {
        std::fprintf(stderr, "the sheet could not be made\n");
        return 1;
    }
    sheet.ShowWindow(SW_SHOW);
    Pump();

    RoundTrips(context, argv[2]);
    RoundTripAfterGaps(context, argv[2]);
    HostStart(context, argv[2]);
    X64RoundTrips();
    for (int a = 2; a < argc; ++a) {
        Listing(context, sheet, argv[a]);
        Table(context, argv[a]);
        X64Table(argv[a]);
    }
    StartUp(context, argv[1]);
    std::fflush(stdout);

    sheet.DestroyWindow();
    Pump();
    OleUninitialize();
    return 0;
}
