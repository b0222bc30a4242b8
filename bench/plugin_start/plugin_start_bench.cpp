// What start-up costs with many plug-ins: the catalogue's search as the
// program makes it at start (the host not yet started), of
//   - a folder of none (the program's own plug-ins only);
//   - 200 plug-ins asked afresh, each loaded to tell what it is;
//   - the same 200 listed from the cache of what they answered;
//   - the 200 asked afresh with 150 of them switched off, against a folder
//     of 50;
// and the first use of a plug-in listed from the cache (its one load and
// IsSupported). The best of a few rounds counts.
//
//   plugin_start_bench.exe FOLDER_200 FOLDER_50 FOLDER_0 PICTURE
//
// Run it from a folder without plug-ins: the current directory is searched.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app_context.h"
#include "performance_clock.h"
#include "plugin_choices.h"
#include "plugin_host.h"
#include "plugin_selection.h"

namespace {

double Seconds() { return base::TicksToSeconds(base::PerformanceTicks()); }

constexpr int kRounds = 3;

double Best(const std::function<void()>& prepare, const std::function<void()>& measured) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        prepare();
        const double start = Seconds();
        measured();
        best = std::min(best, Seconds() - start);
    }
    return best;
}

std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*.spi").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: plugin_start_bench FOLDER_200 FOLDER_50 FOLDER_0 PICTURE\n");
        return 2;
    }
    const std::string many = argv[1], fifty = argv[2], none = argv[3], picture = argv[4];
    const std::vector<std::string> names = FileNames(many);

    core::PluginChoices().Save();
    core::AppContext context;
    context.Settings().searchUserFolder = true;
    auto searchIn = [&](const std::string& folder, core::AppContext::Ask ask) {
        context.Settings().SearchPath = folder;
        context.Reload(ask);
    };
    // The program starts with no host.
    auto noHost = [] { core::PluginHost::Instance().Stop(); };
    using Ask = core::AppContext::Ask;

    const double empty = Best(noHost, [&] { searchIn(none, Ask::kChangedOnly); });
    const double fresh = Best(noHost, [&] { searchIn(many, Ask::kAfresh); });
    searchIn(many, Ask::kChangedOnly);
    const double cached = Best(noHost, [&] { searchIn(many, Ask::kChangedOnly); });
    // Its first plug-in is listed from the cache and not loaded: the first
    // selection loads it. The host has started for another plug-in.
    const double firstUse = Best(
        [&] {
            noHost();
            searchIn(many, Ask::kChangedOnly);
            core::PluginModule& other = context.Catalogue()[context.Catalogue().Count() - 1];
            other.Load();
            other.Release();
        },
        [&] { core::SelectForFile(context.Catalogue(), picture.c_str(), 0); });

    const double fiftyFresh = Best(noHost, [&] { searchIn(fifty, Ask::kAfresh); });
    core::PluginChoices choices;
    for (size_t i = 50; i < names.size(); ++i) choices.Set(names[i], {false, ""});
    choices.Save();
    const double mostlyOff = Best(noHost, [&] { searchIn(many, Ask::kAfresh); });
    core::PluginChoices().Save();
    searchIn(none, Ask::kChangedOnly);

    std::printf("start-up, the search as at start (best of %d):\n", kRounds);
    std::printf("  no plug-ins of the user's          %8.1f ms\n", empty * 1e3);
    std::printf("  %zu plug-ins asked afresh          %8.1f ms\n", names.size(), fresh * 1e3);
    std::printf("  %zu plug-ins from the cache        %8.1f ms (%.2fx none)\n", names.size(), cached * 1e3,
                cached / empty);
    std::printf("  first use of a cached plug-in      %8.1f ms (one load and IsSupported)\n", firstUse * 1e3);
    std::printf("  50 plug-ins asked afresh           %8.1f ms\n", fiftyFresh * 1e3);
    std::printf("  %zu asked afresh, %zu of them off  %8.1f ms (%.2fx the 50)\n", names.size(),
                names.size() > 50 ? names.size() - 50 : 0, mostlyOff * 1e3, mostlyOff / fiftyFresh);
    return 0;
}
