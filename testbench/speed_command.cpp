// "動作速度の計測(&T)": the plug-in of the selected row timed, a folder's
// file with file input, an archive's entry with memory input (fetched
// first, outside the timing), and the figures in a box.
#include <string>

#include "message_box.h"
#include "mbcs.h"
#include "plugin_selection.h"
#include "result_message.h"
#include "selected_entry.h"
#include "speed_measurement.h"
#include "test_bench_commands.h"
#include "wait_cursor.h"

namespace testbench {
namespace {

// Times the plug-in that handles the selected row and shows the figures in a box. Each listing
// mode prepares the same three things, an input, a plug-in and a name for the caption; the
// plug-in's type then picks the picture or the archive measurement. Failures that have a result
// code go to ShowResultFor with this text.
constexpr char kFailed[] = "計測に失敗";

}  // namespace

void MeasureSpeed(CPropList& page) {
    const int row = SelectedRow(page);
    if (row < 0) return;
    core::AppContext& context = *page.Context();
    std::string path, name;
    // Lives outside the branches, like path: input is built from pointers into one of them, so
    // both must last, unchanged, until the measurement is over.
    EntryMemory memory;
    core::PluginModule* plugin = nullptr;
    checks::PluginInput input;
    if (!page.IsArchiveMode()) {
        if (!FolderRowPath(page, row, path)) {
            ShowResultFor(page, susie::kReadError, kFailed);
            return;
        }
        plugin = core::SelectForFile(context.catalogue, path.c_str(), 0);
        input = {path.c_str(), 0, 0};
        name = path;
    } else {
        core::PluginModule* archive = ArchivePlugin(context);
        if (!archive) {
            ShowResultFor(page, susie::kUnsupportedFormat, kFailed);
            return;
        }
        susie::FileEntryRecord entry;
        if (!RowRecord(page, row, entry)) return;
        if (int result = memory.Fetch(*archive, context.CurrentPath(), entry)) {
            ShowResultFor(page, result, kFailed);
            return;
        }
        name = std::string(core::FieldText(entry.filename));
        input = {memory.Bytes(), static_cast<long>(memory.Size()), susie::kInputMemory};
        plugin = core::SelectForImage(context.catalogue, name.c_str(), memory.Bytes(), memory.Size());
    }
    // The type is asked here, before the clock runs.
    const uint32_t type = plugin ? plugin->Type() : 0;
    // Type 0 stands for "no plug-in" and leaves here too; the code below dereferences plugin
    // without another check.
    if (type != susie::kTypeImage && type != susie::kTypeArchive) {
        ShowResultFor(page, susie::kUnsupportedFormat, kFailed);
        return;
    }

    std::string report;
    {
        // The block ends the wait cursor before the report box opens.
        tk::CWaitCursor wait;
        if (type == susie::kTypeImage) {
            checks::PictureTiming timing = checks::MeasurePicture(*plugin, input, context.performanceCount);
            if (timing.result != susie::kSuccess) ShowResultFor(page, timing.result, kFailed);
            report = checks::PictureReport(plugin->Path(), timing);
        } else {
            checks::ArchiveTiming timing = checks::MeasureArchive(*plugin, input);
            // Without a table there are no figures, so this ends after the message; a later
            // failure shows its message and then the report as well.
            if (!timing.gotTable) {
                ShowResultFor(page, timing.tableResult, kFailed);
                return;
            }
            if (timing.result != susie::kSuccess) ShowResultFor(page, timing.result, kFailed);
            report = checks::ArchiveReport(plugin->Path(), timing);
        }
    }
    const std::string caption = "計測結果 - " + name;
    core::ShowMessageBox(page.m_hWnd, report.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace testbench
