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
#include "spi_commands.h"
#include "wait_cursor.h"

namespace testbench {
namespace {

// Turns the selection's first row into a plug-in and an input in one of two branches, then treats
// both alike: the plug-in's type picks the picture or the archive measurement, and the report goes
// into a box over the page. A failure before the measurement, or an archive whose table was not
// got, ends the command. Any later failure code is shown first, and the report still follows.
constexpr char kFailed[] = "計測に失敗";

}  // namespace

void MeasureSpeed(core::AppContext& context, const core::Selection& selection, HWND page) {
    if (!HasFirstRow(selection)) return;
    // The input is given addresses inside path and memory, so both are declared out here to
    // outlive the measurement.
    std::string path, name;
    EntryMemory memory;
    core::PluginModule* plugin = nullptr;
    checks::PluginInput input;
    if (!selection.archiveView) {
        if (!FirstRowPath(selection, path)) {
            ShowResultFor(context, susie::kReadError, kFailed);
            return;
        }
        plugin = core::SelectForFile(context.Catalogue(), path.c_str(), 0);
        input = {path.c_str(), 0, 0};
        name = path;
    } else {
        core::PluginModule* archive = ArchivePlugin(context);
        if (!archive) {
            ShowResultFor(context, susie::kUnsupportedFormat, kFailed);
            return;
        }
        susie::FileEntryRecord entry;
        // An index outside the entry table ends the command without a message.
        if (!FirstRowRecord(context, selection, entry)) return;
        if (int result = memory.Fetch(*archive, context.CurrentPath(), entry)) {
            ShowResultFor(context, result, kFailed);
            return;
        }
        name = std::string(core::FieldText(entry.filename));
        input = {memory.Bytes(), static_cast<long>(memory.Size()), susie::kInputMemory};
        plugin = core::SelectForImage(context.Catalogue(), name.c_str(), memory.Bytes(), memory.Size());
    }
    // The type is asked here, before the clock runs.
    const uint32_t type = plugin ? plugin->Type() : 0;
    // A null plug-in has type 0 and leaves here as well, so the code below can use the pointer
    // unchecked.
    if (type != susie::kTypeImage && type != susie::kTypeArchive) {
        ShowResultFor(context, susie::kUnsupportedFormat, kFailed);
        return;
    }

    std::string report;
    {
        // The wait cursor lives only to the end of this block, so it is gone before the report box
        // opens; report is declared outside to survive it.
        tk::CWaitCursor wait;
        if (type == susie::kTypeImage) {
            checks::PictureTiming timing = checks::MeasurePicture(*plugin, input, context.Settings().performanceCount);
            if (timing.result != susie::kSuccess) ShowResultFor(context, timing.result, kFailed);
            report = checks::PictureReport(plugin->Path(), timing);
        } else {
            checks::ArchiveTiming timing = checks::MeasureArchive(*plugin, input);
            if (!timing.gotTable) {
                ShowResultFor(context, timing.tableResult, kFailed);
                return;
            }
            if (timing.result != susie::kSuccess) ShowResultFor(context, timing.result, kFailed);
            report = checks::ArchiveReport(plugin->Path(), timing);
        }
    }
    const std::string caption = "計測結果 - " + name;
    core::ShowMessageBox(page, report.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace testbench
