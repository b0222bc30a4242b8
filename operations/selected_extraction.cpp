// "展開(&E)" without its windows: selected entries and selected archives.
#include "selected_extraction.h"

#include "archive_extraction.h"
#include "entry_table.h"
#include "entry_writer.h"
#include "failure_list.h"
#include "mapped_file.h"
#include "mbcs.h"
#include "message_box.h"
#include "output_folder.h"
#include "plugin_selection.h"
#include "result_message.h"

namespace operations {
namespace {

bool IsArchivePlugin(const core::PluginModule* plugin) {
    return plugin && plugin->IsLoaded() && plugin->Type() == susie::kTypeArchive;
}

void ShowStop(HWND owner, const std::string& text) {
    core::ShowMessageBox(owner, text.c_str(), kExtractComplaint, MB_OK | MB_ICONWARNING);
}

}  // namespace

void ExtractSelectedEntries(core::AppContext& context, const std::vector<size_t>& indices, unsigned mode,
                            HWND owner, Progress& progress, const EntryDiagnostics* diagnostics) {
    if (indices.empty() || !context.EntryTable()) return;
    std::string base;
    OutputFolderResult folder = SelectedEntryOutputFolder(context, true, base);
    if (folder != OutputFolderResult::kReady) {
        ShowOutputFolderProblem(owner, folder, base, kExtractComplaint);
        return;
    }
    core::AddPathSeparator(base);
    if (context.createArchiveFolder && !CreateArchiveFolder(base, context.CurrentPath(), base)) {
        core::ShowResult(owner, susie::kWriteError, kExtractComplaint);
        return;
    }

    core::PluginModule* plugin = core::SelectForFile(context.catalogue, context.CurrentPath(), 0);
    if (!IsArchivePlugin(plugin)) {
        core::ShowResult(owner, susie::kUnsupportedFormat, kExtractComplaint);
        return;
    }
    core::EntryTableView table(context.EntryTable());
    core::MappedFile image;
    if ((mode & susie::kInputMemory) && !image.OpenImage(context.CurrentPath())) {
        core::ShowResult(owner, susie::kReadError, kExtractComplaint);
        return;
    }

    ArchiveSource source;
    source.plugin = plugin;
    source.path = context.CurrentPath();
    source.mode = mode;
    source.image = &image;
    source.diagnostics = diagnostics;
    FailureList failures;
    EntryWriter writer(source, failures);
    for (size_t index : indices) {
        const susie::FileEntryRecord* record = table.At(index);
        if (!record) continue;
        std::string name(core::FieldText(record->filename));
        if (!progress.Step(name.c_str(), Progress::kCountItem)) break;
        if (!writer.Extract(*record, base)) {
            ShowStop(owner, writer.StopText());
            break;
        }
    }
    failures.Show(owner, kExtractComplaint);
    writer.ShowWrittenNames(owner);
}

void ExtractSelectedFiles(core::AppContext& context, const std::vector<std::string>& paths, HWND owner,
                          Progress& progress) {
    if (paths.empty()) return;
    std::string output;
    OutputFolderResult folder = SelectedEntryOutputFolder(context, false, output);
    if (folder != OutputFolderResult::kReady) {
        ShowOutputFolderProblem(owner, folder, output, kExtractComplaint);
        return;
    }
    FailureList failures;
    for (const std::string& path : paths) {
        if (!progress.Step(path.c_str(), Progress::kCountItem)) break;
        core::PluginModule* plugin = core::SelectForFile(context.catalogue, path.c_str(), 0);
        if (!IsArchivePlugin(plugin)) {
            failures.Add(core::GetFileNamePart(path.c_str()));
            continue;
        }
        ArchiveExtractionResult result = ExtractArchive(context, output, path, *plugin, progress, failures);
        if (result.result != susie::kSuccess) failures.Add(core::GetFileNamePart(path.c_str()));
        if (!result.stopText.empty()) {
            ShowStop(owner, result.stopText);
            break;
        }
        if (result.cancelled) break;
    }
    failures.Show(owner, kExtractComplaint);
}

}  // namespace operations
