// Lists archives in the real list page, on a sheet as the main window
// holds it, and prints for each archive the archive plug-in's own
// GetArchiveInfo time and the time of the rest of the listing (selection,
// probes, row texts, list rows, location), per row. The best of a few
// rounds counts.
//
//   listing_bench.exe ARCHIVE...
//
// Run it from a folder whose only plug-in is the archive plug-in to
// measure: the catalogue is searched in the current directory.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app_context.h"
#include "bench_page.h"
#include "archive_row.h"
#include "entry_probe.h"
#include "entry_table.h"
#include "mbcs.h"
#include "plugin_selection.h"
#include "prop_list.h"

namespace {

constexpr int kRounds = 3;

using bench::BenchSheet;
using bench::Pump;
using bench::Seconds;

struct Figures {
    double archiveInfo = 1e30;  // seconds, best round
    double listing = 1e30;      // the whole OpenArchive
    double probes = 1e30;       // the probes alone, for all rows
    double texts = 1e30;        // the row texts alone
    size_t rows = 0;
};

// The plug-in's part and the probes and texts alone, outside the page.
bool MeasureParts(core::AppContext& context, const char* path, Figures& figures) {
    core::PluginModule* plugin = core::SelectForFile(context.catalogue, path, 0);
    if (!plugin) return false;
    HLOCAL table = nullptr;
    double start = Seconds();
    plugin->GetArchiveInfo(path, 0, 0, &table);
    figures.archiveInfo = std::min(figures.archiveInfo, Seconds() - start);
    if (!table) return false;
    {
        core::EntryTableView records(table);
        figures.rows = records.Count();
        start = Seconds();
        browser::EntryProbe probe(context.WorkFolder());
        for (size_t i = 0; i < records.Count(); ++i) probe.Probe(records[i]);
        figures.probes = std::min(figures.probes, Seconds() - start);
        start = Seconds();
        char text[260];
        for (size_t i = 0; i < records.Count(); ++i) {
            for (int column = 0; column < browser::kColumnCount; ++column)
                browser::FormatArchiveCell(records[i], column, text, sizeof text);
        }
        figures.texts = std::min(figures.texts, Seconds() - start);
    }
    LocalFree(table);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: listing_bench ARCHIVE...\n");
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

    int failures = 0;
    for (int a = 1; a < argc; ++a) {
        const char* path = argv[a];
        Figures figures;
        bool ok = true;
        for (int round = 0; round < kRounds && ok; ++round) {
            ok = MeasureParts(context, path, figures);
            // Another listing in between, so that every round deletes rows
            // as the user's next listing would.
            double start = Seconds();
            ok = ok && sheet.page.OpenArchive(path, 0, nullptr) == 0;
            figures.listing = std::min(figures.listing, Seconds() - start);
            Pump();
        }
        if (!ok || static_cast<size_t>(sheet.page.List().GetItemCount()) != figures.rows) {
            std::printf("%s: could not be listed\n", path);
            ++failures;
            continue;
        }
        const double rows = figures.rows ? static_cast<double>(figures.rows) : 1.0;
        const double rest = figures.listing - figures.archiveInfo;
        std::printf("%7zu rows  GetArchiveInfo %9.1f ms (%6.2f us/row)  program %9.1f ms = %6.1f us/row"
                    "  [probes %5.1f, texts %4.1f us/row]  %s\n",
                    figures.rows, figures.archiveInfo * 1e3, figures.archiveInfo * 1e6 / rows, rest * 1e3,
                    rest * 1e6 / rows, figures.probes * 1e6 / rows, figures.texts * 1e6 / rows,
                    core::GetFileNamePart(path));
        std::fflush(stdout);
    }
    sheet.DestroyWindow();
    Pump();
    OleUninitialize();
    return failures ? 1 : 0;
}
