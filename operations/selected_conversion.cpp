// "画像に変換(&C)" without its windows: selected entries and selected files.
#include "selected_conversion.h"

#include "archive_extraction.h"
#include "entry_table.h"
#include "entry_writer.h"
#include "failure_list.h"
#include "mbcs.h"
#include "message_box.h"
#include "output_folder.h"
#include "picture_file.h"
#include "picture_writer.h"
#include "plugin_selection.h"
#include "result_message.h"

namespace operations {
namespace {

uint32_t TypeOf(const core::PluginModule* plugin) { return plugin && plugin->IsLoaded() ? plugin->Type() : 0; }

}  // namespace

void ConvertSelectedEntries(core::AppContext& context, const std::vector<size_t>& indices, HWND owner,
                            Progress& progress) {
    if (indices.empty() || !context.EntryTable()) return;
    std::string base;
    OutputFolderResult folder = SelectedEntryOutputFolder(context, true, base);
    if (folder != OutputFolderResult::kReady) {
        ShowOutputFolderProblem(owner, folder, base, kConvertComplaint);
        return;
    }
    core::AddPathSeparator(base);
    if (context.createArchiveFolder && !CreateArchiveFolder(base, context.CurrentPath(), base)) {
        core::ShowResult(owner, susie::kReadError, kConvertComplaint);
        return;
    }
    core::PluginModule* plugin = core::SelectForFile(context.catalogue, context.CurrentPath(), 0);
    if (TypeOf(plugin) != susie::kTypeArchive) {
        core::ShowResult(owner, susie::kInternalError, kConvertComplaint);
        return;
    }

    core::EntryTableView table(context.EntryTable());
    ArchiveSource source;
    source.plugin = plugin;
    source.path = context.CurrentPath();
    FailureList failures;
    {
        PictureWriter pictures(context.codec, context.OutImageType, failures);
        std::string stop;
        for (size_t index : indices) {
            const susie::FileEntryRecord* record = table.At(index);
            if (!record) continue;
            std::string name(core::FieldText(record->filename));
            stop = pictures.StopReason();
            if (!stop.empty() || !progress.Step(name.c_str(), Progress::kCountItem)) break;
            FetchedEntry entry;
            if (!FetchToMemory(source, *record, entry)) {
                failures.Add(core::RecordName(*record));
                continue;
            }
            core::PluginModule* kind = core::SelectForImage(context.catalogue, name.c_str(), entry.bytes, entry.size);
            if (TypeOf(kind) != susie::kTypeImage) continue;  // no picture: passed over
            std::string destination;
            if (core::JoinEntryPath(base, core::FieldText(record->path), name, destination) != core::JoinResult::kJoined ||
                !core::CreateFolderTree(core::FolderOf(destination), true)) {
                failures.Add(core::RecordName(*record));
                continue;
            }
            pictures.Write(*kind, entry.bytes, static_cast<long>(entry.size), susie::kInputMemory, destination,
                           core::RecordName(*record));
        }
        pictures.Finish();
        if (stop.empty()) stop = pictures.StopReason();
        if (!stop.empty()) core::ShowMessageBox(owner, stop.c_str(), kConvertComplaint, MB_OK | MB_ICONWARNING);
    }
    failures.Show(owner, kConvertComplaint);
}

void ConvertSelectedFiles(core::AppContext& context, const std::vector<std::string>& paths, HWND owner,
                          Progress& progress) {
    if (paths.empty()) return;
    std::string base;
    OutputFolderResult folder = SelectedEntryOutputFolder(context, false, base);
    if (folder != OutputFolderResult::kReady) {
        ShowOutputFolderProblem(owner, folder, base, kConvertComplaint);
        return;
    }
    core::AddPathSeparator(base);
    for (const std::string& path : paths) {
        if (!progress.Step(path.c_str(), Progress::kCountItem)) break;
        core::PluginModule* plugin = core::SelectForFile(context.catalogue, path.c_str(), 0);
        int result = susie::kUnsupportedFormat;
        if (TypeOf(plugin) == susie::kTypeImage) {
            std::string destination = base + core::GetFileNamePart(path.c_str());
            result = WriteImageFile(context, destination, path.c_str(), *plugin, 0, 0);
        }
        if (result != susie::kSuccess) {
            core::ShowMessageBox(owner, kConvertComplaint, path.c_str(), MB_OK | MB_ICONWARNING);
        }
    }
}

}  // namespace operations
