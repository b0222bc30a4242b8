// "画像に変換(&C)" without its windows: selected entries and selected files.
#include "selected_conversion.h"

#include <memory>

#include "archive_extraction.h"
#include "archive_readers.h"
#include "entry_table.h"
#include "entry_writer.h"
#include "failure_list.h"
#include "mbcs.h"
#include "output_folder.h"
#include "picture_file.h"
#include "picture_writer.h"
#include "plugin_selection.h"

namespace operations {
namespace {

// Turns a selection into picture files, from entries of the open archive or from files of a folder
// listing. Both ways settle the output folder first, then take one item at a time, asking progress
// before each whether to go on, and choose a plug-in that must be of the image type. Entries are
// fetched into memory and share one PictureWriter and one failure list, shown after the loop;
// files go straight to WriteImageFile and complain one by one. A null or unloaded plug-in counts
// as type 0.
uint32_t TypeOf(const core::PluginModule* plugin) { return plugin && plugin->IsLoaded() ? plugin->Type() : 0; }

}  // namespace

Outcome ConvertSelectedEntries(core::AppContext& context, const core::Selection& selection, Progress& progress) {
    Outcome outcome;
    outcome.complaint = kConvertComplaint;
    if (selection.indices.empty() || !context.EntryTable()) return outcome;
    std::string base;
    if (!outcome.OutputFolderReady(SelectedEntryOutputFolder(context, selection, base), base)) return outcome;
    core::AddPathSeparator(base);
    const char* archive = selection.location.c_str();
    if (context.Settings().createArchiveFolder && !CreateArchiveFolder(base, archive, base)) {
        outcome.EndWith(susie::kReadError);
        return outcome;
    }
    core::PluginCandidates candidates = core::ListedArchivePlugins(context, selection.location);
    core::PluginModule* plugin = candidates.Next();
    if (TypeOf(plugin) != susie::kTypeArchive) {
        outcome.EndWith(susie::kInternalError);
        return outcome;
    }

    core::EntryTableView table(context.EntryTable());
    core::ArchiveReaders others(candidates, selection.location);
    ArchiveSource source;
    source.plugin = plugin;
    source.path = selection.location;
    source.others = &others;
    FailureList failures;
    {
        PictureWriter pictures(context.Codec(), context.Settings().OutImageType, failures);
        std::string stop;
        for (size_t index : selection.indices) {
            const susie::FileEntryRecord* record = table.At(index);
            if (!record) continue;
            std::string name(core::FieldText(record->filename));
            stop = pictures.StopReason();
            if (!stop.empty() || !progress.Step(name.c_str(), Progress::kCountItem)) break;
            FetchedEntry entry;
            if (!FetchToMemory(source, *record, entry)) {
                failures.Add(core::RecordName(*record) + core::TriedPluginsNote(entry.tried));
                continue;
            }
            // The first image plug-in that accepts it; the others after it
            // if it fails.
            auto kinds = std::make_shared<core::PluginCandidates>(
                core::PluginCandidates::OfImage(context.Catalogue(), name.c_str(), entry.bytes, entry.size));
            core::PluginModule* kind = kinds->NextOfType(susie::kTypeImage);
            if (!kind) continue;  // no picture: passed over
            std::string destination;
            if (core::JoinEntryPath(base, core::FieldText(record->path), name, destination) !=
                    core::JoinResult::kJoined ||
                !core::CreateFolderTree(core::FolderOf(destination), true)) {
                failures.Add(core::RecordName(*record));
                continue;
            }
            pictures.Write(*kind, entry.bytes, static_cast<long>(entry.size), susie::kInputMemory, destination,
                           core::RecordName(*record), kinds);
        }
        pictures.Finish();
        if (stop.empty()) stop = pictures.StopReason();
        outcome.stopText = stop;
    }
    outcome.failures = failures.Names();
    return outcome;
}

Outcome ConvertSelectedFiles(core::AppContext& context, const core::Selection& selection, Progress& progress) {
    Outcome outcome;
    outcome.complaint = kConvertComplaint;
    if (!selection.HasRows()) return outcome;
    std::string base;
    if (!outcome.OutputFolderReady(SelectedEntryOutputFolder(context, selection, base), base)) return outcome;
    core::AddPathSeparator(base);
    for (const std::string& path : selection.paths) {
        if (path.empty()) continue;
        if (!progress.Step(path.c_str(), Progress::kCountItem)) break;
        core::PluginCandidates candidates = core::PluginCandidates::OfFile(context.Catalogue(), path.c_str(), 0);
        core::PluginModule* plugin = candidates.NextOfType(susie::kTypeImage);
        int result = susie::kUnsupportedFormat;
        if (plugin) {
            std::string destination = base + core::GetFileNamePart(path.c_str());
            result = WriteImageFile(context, destination, path.c_str(), *plugin, 0, 0, &candidates);
        }
        if (result != susie::kSuccess) outcome.unconvertedFiles.push_back(path);
    }
    return outcome;
}

Outcome ConvertSelection(core::AppContext& context, const core::Selection& selection, Progress& progress) {
    if (selection.archiveView) return ConvertSelectedEntries(context, selection, progress);
    return ConvertSelectedFiles(context, selection, progress);
}

}  // namespace operations
