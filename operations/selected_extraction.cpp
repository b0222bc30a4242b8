// "展開(&E)" without its windows: selected entries and selected archives.
#include "selected_extraction.h"

#include "archive_extraction.h"
#include "archive_readers.h"
#include "entry_table.h"
#include "entry_writer.h"
#include "failure_list.h"
#include "mapped_file.h"
#include "mbcs.h"
#include "output_folder.h"
#include "plugin_selection.h"

namespace operations {
namespace {

// Null counts as no archive plug-in, so callers pass what Next gives straight in.
bool IsArchivePlugin(const core::PluginModule* plugin) {
    return plugin && plugin->IsLoaded() && plugin->Type() == susie::kTypeArchive;
}

}  // namespace

// Works in two stages: first the output folder, the plug-in and, if asked for, the memory image
// are settled, and a failure there returns before any entry is touched; then one EntryWriter takes
// the selected records in turn. An empty selection or a context without an entry table returns an
// outcome holding only the complaint.
Outcome ExtractSelectedEntries(core::AppContext& context, const core::Selection& selection, unsigned mode,
                               Progress& progress, const EntryDiagnostics* diagnostics) {
    Outcome outcome;
    outcome.complaint = kExtractComplaint;
    if (selection.indices.empty() || !context.EntryTable()) return outcome;
    std::string base;
    if (!outcome.OutputFolderReady(SelectedEntryOutputFolder(context, selection, base), base)) return outcome;
    core::AddPathSeparator(base);
    const char* archive = selection.location.c_str();
    // Only with the setting on does the archive get a folder of its own. It is made before a
    // plug-in is looked for, so it can exist even when the run then ends as an unsupported format.
    if (context.Settings().createArchiveFolder && !CreateArchiveFolder(base, archive, base)) {
        outcome.EndWith(susie::kWriteError);
        return outcome;
    }

    core::PluginCandidates candidates = core::ListedArchivePlugins(context, selection.location);
    // The first candidate is taken here, before the candidates go to the reader fallback below.
    core::PluginModule* plugin = candidates.Next();
    if (!IsArchivePlugin(plugin)) {
        outcome.EndWith(susie::kUnsupportedFormat);
        return outcome;
    }
    // The test bench tests its one plug-in: no other is asked for it.
    core::ArchiveReaders others(candidates, selection.location);
    core::EntryTableView table(context.EntryTable());
    core::MappedFile image;
    // Without kInputMemory the image stays unopened, though the source points to it either way. It
    // is declared before source and writer, and so outlives both.
    if ((mode & susie::kInputMemory) && !image.OpenImage(archive)) {
        outcome.EndWith(susie::kReadError);
        return outcome;
    }

    ArchiveSource source;
    source.plugin = plugin;
    source.path = selection.location;
    source.mode = mode;
    source.image = &image;
    source.diagnostics = diagnostics;
    if (!diagnostics) source.others = &others;
    FailureList failures;
    EntryWriter writer(source, failures);
    for (size_t index : selection.indices) {
        const susie::FileEntryRecord* record = table.At(index);
        // An index the table has no record for is passed over without a progress step and without
        // a failure.
        if (!record) continue;
        std::string name(core::FieldText(record->filename));
        // Asked before the entry is fetched, so a refusal leaves this entry and the later ones
        // unwritten. Both breaks lead to Finish, not out of the function.
        if (!progress.Step(name.c_str(), Progress::kCountItem)) break;
        if (!writer.Extract(*record, base)) break;
    }
    // Runs however the loop ended, and before the stop text, the failures and the written names
    // are collected.
    writer.Finish();
    outcome.stopText = writer.StopText();
    outcome.failures = failures.Names();
    if (diagnostics) {
        outcome.writtenNames = writer.WrittenNames().Names();
        outcome.writtenCaption = diagnostics->writtenCaption;
        outcome.writtenHeading = diagnostics->writtenHeading;
    }
    return outcome;
}

// Each file gets plug-in candidates of its own, while one failure list serves the whole run. A
// file that fails does not end it: if the second of three has no archive plug-in, its name is
// listed and the third is still extracted.
Outcome ExtractSelectedFiles(core::AppContext& context, const core::Selection& selection, Progress& progress) {
    Outcome outcome;
    outcome.complaint = kExtractComplaint;
    if (!selection.HasRows()) return outcome;
    std::string output;
    if (!outcome.OutputFolderReady(SelectedEntryOutputFolder(context, selection, output), output)) return outcome;
    FailureList failures;
    for (const std::string& path : selection.paths) {
        if (path.empty()) continue;
        if (!progress.Step(path.c_str(), Progress::kCountItem)) break;
        core::PluginCandidates candidates = core::PluginCandidates::OfFile(context.Catalogue(), path.c_str(), 0);
        core::PluginModule* plugin = candidates.Next();
        if (!IsArchivePlugin(plugin)) {
            failures.Add(core::GetFileNamePart(path.c_str()));
            continue;
        }
        // The candidates go in with the plug-in already taken from them, and are asked for the
        // names tried only after the call.
        ArchiveExtractionResult result = ExtractArchive(context, output, path, *plugin, &candidates, progress, failures);
        if (result.result != susie::kSuccess) {
            failures.Add(core::GetFileNamePart(path.c_str()) + core::TriedPluginsNote(candidates.TriedNames()));
        }
        // Checked apart from the result code: an archive that failed and also brought a stop text
        // is listed above and then ends the run.
        if (!result.stopText.empty()) {
            outcome.stopText = result.stopText;
            break;
        }
        // A cancelled run leaves the loop without a stop text; the failures gathered so far are
        // still handed back.
        if (result.cancelled) break;
    }
    outcome.failures = failures.Names();
    return outcome;
}

Outcome ExtractSelection(core::AppContext& context, const core::Selection& selection, unsigned mode,
                         Progress& progress, const EntryDiagnostics* diagnostics) {
    if (selection.archiveView) return ExtractSelectedEntries(context, selection, mode, progress, diagnostics);
    return ExtractSelectedFiles(context, selection, progress);
}

}  // namespace operations
