#include "archive_listing.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "archive_row.h"
#include "entry_probe.h"
#include "entry_table.h"
#include "mbcs.h"
#include "plugin_calls.h"
#include "plugin_selection.h"
#include "progress_operations.h"
#include "working_set.h"

namespace bench {
namespace {

// Tables larger than this are listed once: each round holds a second table
// while the page holds the first.
constexpr size_t kOneRoundRows = 200000;
constexpr int kRounds = 3;
// The probes and texts alone are measured on at most this many rows.
constexpr size_t kShownSample = 100000;

struct Figures {
    double archiveInfo = 1e30;  // seconds, best round, around the call
    double inside = 1e30;       // the same call inside the plug-in, in its host
    // The drop: OpenPath (the selection, the table, the rows and the
    // title) and the first drawing of the rows; and of the same round, the
    // listing's GetArchiveInfo inside the plug-in.
    double listing = 1e30;
    double listingInside = 0;
    double drawing = 0;  // of that, the first drawing
    double probes = 0;          // per row: what a row costs when it is shown
    double texts = 0;
    size_t rows = 0;
};

// The plug-in's part, and what a shown row costs (its probe and the texts
// of its cells), outside the page.
bool MeasureParts(core::AppContext& context, const char* path, Figures& figures) {
    core::PluginModule* plugin = core::SelectForFile(context.Catalogue(), path, 0);
    if (!plugin) return false;
    HLOCAL table = nullptr;
    double start = Seconds();
    plugin->GetArchiveInfo(path, 0, 0, &table);
    figures.archiveInfo = std::min(figures.archiveInfo, Seconds() - start);
    figures.inside = std::min(figures.inside, core::LastPluginCallSeconds());
    if (!table) return false;
    {
        core::EntryTableView records(table);
        figures.rows = records.Count();
        const size_t sample = std::min(records.Count(), kShownSample);
        if (sample) {
            start = Seconds();
            browser::EntryProbe probe(context.WorkFolder());
            for (size_t i = 0; i < sample; ++i) probe.Probe(records[i]);
            figures.probes = (Seconds() - start) / static_cast<double>(sample);
            start = Seconds();
            char text[260];
            for (size_t i = 0; i < sample; ++i) {
                for (int column = 0; column < browser::kColumnCount; ++column)
                    browser::FormatArchiveCell(records[i], column, text, sizeof text);
            }
            figures.texts = (Seconds() - start) / static_cast<double>(sample);
        }
    }
    LocalFree(table);
    return true;
}

// Draws the rows the list shows now, as a user's screen would.
void Draw(BenchSheet& sheet) {
    sheet.page.List().UpdateWindow();
    Pump();
}

// Scrolling: to the last row, back to the first, and a page at a time.
struct Scrolling {
    double toEnd = 0, toTop = 0, perPage = 0, perPageKey = 0, endKey = 0;
};
Scrolling MeasureScrolling(BenchSheet& sheet) {
    tk::CListViewCtrl& list = sheet.page.List();
    Scrolling figures;
    const int rows = list.GetItemCount();
    if (rows == 0) return figures;
    double start = Seconds();
    list.SendMessage(LVM_ENSUREVISIBLE, rows - 1, FALSE);
    Draw(sheet);
    figures.toEnd = Seconds() - start;
    start = Seconds();
    list.SendMessage(LVM_ENSUREVISIBLE, 0, FALSE);
    Draw(sheet);
    figures.toTop = Seconds() - start;
    constexpr int kPages = 20;
    start = Seconds();
    for (int page = 0; page < kPages; ++page) {
        list.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        Draw(sheet);
    }
    figures.perPage = (Seconds() - start) / kPages;
    // The same by the keyboard, which also moves the selection.
    list.SetFocus();
    start = Seconds();
    for (int page = 0; page < kPages; ++page) {
        list.SendMessage(WM_KEYDOWN, VK_NEXT, 1);
        Draw(sheet);
    }
    figures.perPageKey = (Seconds() - start) / kPages;
    start = Seconds();
    list.SendMessage(WM_KEYDOWN, VK_END, 1);
    Draw(sheet);
    figures.endKey = Seconds() - start;
    return figures;
}

// Selects the middle row alone and extracts it through "展開(&E)" into
// outputFolder; the seconds it took, or -1 when the file did not come out.
double ExtractMiddleRow(BenchSheet& sheet, const char* outputFolder, std::string& name) {
    CPropList& page = sheet.page;
    const int row = page.List().GetItemCount() / 2;
    page.List().SetItemState(-1, 0, LVIS_SELECTED);
    page.List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    page.List().SendMessage(LVM_ENSUREVISIBLE, row, FALSE);
    Draw(sheet);
    name = page.List().GetItemText(row, browser::kColumnName);
    const std::string folder = page.List().GetItemText(row, browser::kColumnPath);

    core::AppContext& context = *page.Context();
    context.Settings().OutPathType = 2;
    context.Settings().createArchiveFolder = false;
    context.Settings().OutPath = outputFolder;
    double start = Seconds();
    operations::ExtractOperation(context, page.TakeSelection(), page).Start();
    double took = Seconds() - start;
    // With or without the entry's folder, as the settings say.
    for (const std::string& written : {std::string(outputFolder) + "\\" + folder + name,
                                       std::string(outputFolder) + "\\" + name}) {
        if (GetFileAttributesA(written.c_str()) != INVALID_FILE_ATTRIBUTES) return took;
    }
    return -1;
}

}  // namespace

bool MeasureArchiveListing(BenchSheet& sheet, const char* path, const char* outputFolder) {
    core::AppContext& context = *sheet.page.Context();
    Figures figures;
    const WorkingSet before = ReadWorkingSet();
    bool ok = true;
    for (int round = 0; round < kRounds && ok; ++round) {
        ok = MeasureParts(context, path, figures);
        // Another listing in between, so that every round replaces the rows
        // of the last as the user's next listing would.
        double start = Seconds();
        ok = ok && sheet.page.OpenPath(path);
        const double opened = Seconds();
        Draw(sheet);
        const double took = Seconds() - start;
        // Drawing calls no plug-in: the last call is the listing's.
        if (took - core::LastPluginCallSeconds() < figures.listing - figures.listingInside) {
            figures.listing = took;
            figures.listingInside = core::LastPluginCallSeconds();
            figures.drawing = Seconds() - opened;
        }
        if (figures.rows > kOneRoundRows) break;
    }
    if (!ok || static_cast<size_t>(sheet.page.List().GetItemCount()) != figures.rows) {
        std::printf("%s: could not be listed\n", path);
        return false;
    }
    const WorkingSet listed = ReadWorkingSet();
    const double tableMiB = static_cast<double>(LocalSize(context.EntryTable())) / (1 << 20);
    const double rows = figures.rows ? static_cast<double>(figures.rows) : 1.0;
    const double program = figures.listing - figures.listingInside;
    const double handOver = figures.archiveInfo - figures.inside;
    const double heldPerRow = (listed.currentMiB - before.currentMiB - tableMiB) * (1 << 20) / rows;
    std::printf("archive %7zu rows  GetArchiveInfo alone: inside the plug-in %8.1f ms (%5.2f us/row), around the"
                " call %8.1f ms (the host's hand-over %.1f ms)  %s\n"
                "        dropped to rows and title %8.1f ms: program's part %8.1f ms = %5.2f us/row (goal 2.00),"
                " of it the first drawing %.1f ms\n"
                "        shown rows, us/row: probe %.2f, texts %.2f;  held: table %.1f MiB + %.0f bytes/row\n",
                figures.rows, figures.inside * 1e3, figures.inside * 1e6 / rows, figures.archiveInfo * 1e3,
                handOver * 1e3, core::GetFileNamePart(path), figures.listing * 1e3, program * 1e3,
                program * 1e6 / rows, figures.drawing * 1e3, figures.probes * 1e6, figures.texts * 1e6, tableMiB,
                heldPerRow);

    const Scrolling scrolling = MeasureScrolling(sheet);
    std::printf("        scrolling: to the last row %.1f ms, to the first %.1f ms, a page down %.1f ms;"
                " keys: Page Down %.1f ms, End %.1f ms\n",
                scrolling.toEnd * 1e3, scrolling.toTop * 1e3, scrolling.perPage * 1e3, scrolling.perPageKey * 1e3,
                scrolling.endKey * 1e3);
    if (outputFolder) {
        std::string name;
        const double took = ExtractMiddleRow(sheet, outputFolder, name);
        if (took < 0) {
            std::printf("        extracting the middle row (%s) failed\n", name.c_str());
            ok = false;
        } else {
            std::printf("        extracting the middle row (%s): %.1f ms\n", name.c_str(), took * 1e3);
        }
    }
    std::printf("        working set: %.1f MiB before, %.1f MiB listed, peak %.1f MiB\n", before.currentMiB,
                listed.currentMiB, ReadWorkingSet().peakMiB);
    std::fflush(stdout);
    return ok;
}

}  // namespace bench
