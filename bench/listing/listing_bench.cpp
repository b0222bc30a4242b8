// Lists archives and folders in the real list page, on a sheet as the main
// window holds it, and prints the times per row and the process's peak
// working set. Run once per input, so that the peak is that input's.
//
//   listing_bench.exe archive ARCHIVE [OUTPUT_FOLDER]
//       the plug-in's GetArchiveInfo apart from the program's part, the
//       memory the rows hold, scrolling; with OUTPUT_FOLDER, extracting the
//       middle row's entry there through "展開(&E)"
//   listing_bench.exe folder FOLDER
//       OpenFolder, and each shell call of a row alone
//
// Run it from a folder whose only plug-in is the archive plug-in to
// measure: the catalogue is searched in the current directory.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <cstdio>
#include <cstring>

#include "archive_listing.h"
#include "bench_page.h"
#include "folder_listing.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: listing_bench archive ARCHIVE [OUTPUT_FOLDER] | folder FOLDER\n");
        return 2;
    }
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    bool ok = false;
    {
        core::AppContext context;
        bench::BenchSheet sheet(&context);
        if (!sheet.Create(nullptr)) {
            std::fprintf(stderr, "the sheet could not be made\n");
            return 1;
        }
        sheet.ShowWindow(SW_SHOW);
        bench::Pump();
        if (std::strcmp(argv[1], "archive") == 0) {
            ok = bench::MeasureArchiveListing(sheet, argv[2], argc > 3 ? argv[3] : nullptr);
        } else if (std::strcmp(argv[1], "folder") == 0) {
            ok = bench::MeasureFolderListing(sheet, argv[2]);
        }
        sheet.DestroyWindow();
        bench::Pump();
    }
    OleUninitialize();
    return ok ? 0 : 1;
}
