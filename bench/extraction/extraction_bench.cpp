// Extracts archives through the real "展開(&E)": each archive is listed in
// the real list page, every row is selected, and the page's extraction
// operation runs with its progress dialog and worker thread. Prints the
// time of each archive, and, measured apart after it, what the plug-in
// alone takes (GetFile to memory of every entry, bytes dropped; and the
// same with the archive as a memory image, which shows what opening the
// archive for every entry costs), what writing the same bytes as the
// operation writes them takes (new files with the entries' times), and the
// process's peak working set during the extraction.
//
//   extraction_bench.exe [--in-process] [--memory-input] OUTPUT_FOLDER ARCHIVE...
//
// --in-process: the plug-ins run in this process instead of the host
// process, to show what the host costs. --memory-input: the extraction
// gives the plug-in the archive's memory image (the GetFile flag word's
// memory input), and the parts are not measured, as they are the same.
//
// Run it from a folder whose only plug-in is the archive plug-in: the
// catalogue is searched in the current directory. Each archive goes to
// OUTPUT_FOLDER\NAME, which must not exist.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app_context.h"
#include "bench_page.h"
#include "entry_table.h"
#include "entry_writer.h"
#include "failure_boxes.h"
#include "mapped_file.h"
#include "mbcs.h"
#include "message_box.h"
#include "plugin_calls.h"
#include "plugin_selection.h"
#include "progress_operations.h"
#include "prop_list.h"
#include "safe_file.h"
#include "working_set.h"

namespace {

using bench::BenchSheet;
using bench::Pump;
using bench::Seconds;

struct Parts {
    double plugin = 0;   // GetFile to memory of every entry
    double pluginFromMemory = -1;  // the same with the archive mapped; -1: it cannot be mapped
    double writing = 0;  // the same bytes written as the operation writes them
    uint64_t bytes = 0;
};

// The two parts of the work, measured apart, on the open archive.
Parts MeasureParts(core::AppContext& context, const std::string& scratch) {
    Parts parts;
    core::PluginModule* plugin = core::SelectForFile(context.Catalogue(), context.CurrentPath(), 0);
    if (!plugin) return parts;
    core::EntryTableView records(context.EntryTable());
    operations::ArchiveSource source;
    source.plugin = plugin;
    source.path = context.CurrentPath();
    std::vector<char> buffer;
    double start = Seconds();
    for (size_t i = 0; i < records.Count(); ++i) {
        operations::FetchedEntry entry;
        if (operations::FetchToMemory(source, records[i], entry)) parts.bytes += entry.size;
    }
    parts.plugin = Seconds() - start;

    // The same with the archive as a memory image: what opening the file
    // for every entry costs the plug-in.
    core::MappedFile image;
    if (image.OpenImage(context.CurrentPath())) {
        source.mode = susie::kOutputMemory | susie::kInputMemory;
        source.image = &image;
        start = Seconds();
        for (size_t i = 0; i < records.Count(); ++i) {
            operations::FetchedEntry entry;
            operations::FetchToMemory(source, records[i], entry);
        }
        parts.pluginFromMemory = Seconds() - start;
    }

    CreateDirectoryA(scratch.c_str(), nullptr);
    std::string last;
    start = Seconds();
    for (size_t i = 0; i < records.Count(); ++i) {
        const susie::FileEntryRecord& record = records[i];
        if (buffer.size() < record.filesize) buffer.resize(record.filesize);
        std::string path;
        if (core::JoinEntryPath(scratch + "\\", core::FieldText(record.path), core::FieldText(record.filename),
                                      path) != core::JoinResult::kJoined)
            continue;
        std::string folder = path.substr(0, core::GetFileNamePart(path.c_str()) - path.c_str());
        if (folder != last) core::CreateFolderTree(folder, true), last = folder;
        operations::WriteReplacing(path, buffer.data(), record.filesize, record.timestamp);
    }
    parts.writing = Seconds() - start;
    return parts;
}

// A box would wait for a person: its text goes to the error output, and
// the extraction that showed it counts as failed.
int g_boxes = 0;
int PrintBox(HWND, const char* text, const char* caption, UINT) {
    std::fprintf(stderr, "box %s:\n%s\n", caption, text);
    ++g_boxes;
    return IDOK;
}

}  // namespace

int main(int argc, char** argv) {
    bool inProcess = false, memoryInput = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "--in-process") {
            inProcess = true;
        } else if (option == "--memory-input") {
            memoryInput = true;
        } else {
            break;
        }
    }
    if (argc - first < 2 || (first < argc && argv[first][0] == '-')) {
        std::fprintf(stderr, "usage: extraction_bench [--in-process] [--memory-input] OUTPUT_FOLDER ARCHIVE...\n");
        return 2;
    }
    // Before the context's catalogue loads the plug-ins: the mode holds for
    // plug-ins loaded after it is set.
    if (inProcess) core::SetPluginsInProcess(true);
    // A plug-in that fails is told as the program tells it, in a box that
    // the handler prints.
    shell::FailureBoxes failureBoxes;
    core::SetMessageBoxHandler(PrintBox);
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    core::AppContext context;
    context.Settings().OutPathType = 2;
    context.Settings().createArchiveFolder = false;
    BenchSheet sheet(&context);
    if (!sheet.Create(nullptr)) {
        std::fprintf(stderr, "the sheet could not be made\n");
        return 1;
    }
    sheet.ShowWindow(SW_SHOW);
    Pump();

    const std::string output = argv[first];
    const unsigned mode = susie::kOutputMemory | (memoryInput ? susie::kInputMemory : 0);
    int failures = 0;
    for (int a = first + 1; a < argc; ++a) {
        const char* path = argv[a];
        std::string name = core::GetFileNamePart(path);
        core::RemoveExtension(name);
        if (sheet.page.OpenArchive(path, 0, nullptr) != 0) {
            std::printf("%s: could not be listed\n", path);
            ++failures;
            continue;
        }
        Pump();
        for (int i = 0, n = sheet.page.List().GetItemCount(); i < n; ++i)
            sheet.page.List().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        context.Settings().OutPath = output + "\\" + name;
        if (memoryInput && !core::MappedFile().OpenImage(path)) {
            std::printf("%s: too large to map\n", path);
            continue;
        }

        const int boxes = g_boxes;
        double start = Seconds();
        operations::ExtractOperation(context, sheet.page.TakeSelection(), sheet.page, mode).Start();
        double total = Seconds() - start;
        double peak = bench::ReadWorkingSet().peakMiB;
        if (g_boxes != boxes) {
            std::printf("%s: the extraction did not go through (its box is in the error output)\n", path);
            ++failures;
            continue;
        }
        if (memoryInput) {
            std::printf("%-10s %6d entries  extract %7.2f s  from memory  peak working set %6.1f MB\n", name.c_str(),
                        sheet.page.List().GetItemCount(), total, peak);
            std::fflush(stdout);
            continue;
        }

        Parts parts = MeasureParts(context, output + "\\" + name + "-parts");
        char fromMemory[48] = "archive too large to map";
        if (parts.pluginFromMemory >= 0) std::snprintf(fromMemory, sizeof fromMemory, "%.2f s from memory", parts.pluginFromMemory);
        std::printf("%-10s %6d entries %7.1f MB  extract %7.2f s  (%6.1f MB/s)  plug-in %6.2f s (%s)"
                    "  writing %6.2f s  peak working set %6.1f MB\n",
                    name.c_str(), sheet.page.List().GetItemCount(), static_cast<double>(parts.bytes) / 1e6, total,
                    static_cast<double>(parts.bytes) / 1e6 / total, parts.plugin, fromMemory, parts.writing, peak);
        std::fflush(stdout);
    }
    // Without its host the program runs the plug-ins in its own process:
    // then the figures are not the host's.
    if (!inProcess && core::PluginsInProcess()) {
        std::printf("the plug-ins ran in this process, not in the host\n");
        ++failures;
    }
    sheet.DestroyWindow();
    Pump();
    OleUninitialize();
    return failures ? 1 : 0;
}
