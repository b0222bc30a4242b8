// The extraction of a whole archive file into a folder (see the header).
#include "archive_extraction.h"

#include "entry_table.h"
#include "entry_writer.h"
#include "mbcs.h"
#include "path_helpers.h"
#include "plain_file_name.h"
#include "unique_handle.h"

namespace operations {

bool CreateArchiveFolder(const std::string& base, const char* archivePath, std::string& folder) {
    std::string name = core::GetFileNamePart(archivePath);
    RemoveExtension(name);
    if (!core::IsPlainFileName(name)) return false;
    folder = base + name;
    if (folder.size() + 1 > kLongestPath) return false;
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    AddPathSeparator(folder);
    return true;
}

ArchiveExtractionResult ExtractArchive(core::AppContext& context, const std::string& destination,
                                       const std::string& archivePath, const core::PluginModule& plugin,
                                       Progress& progress, FailureList& failures) {
    ArchiveExtractionResult outcome;
    std::string base = destination;
    AddPathSeparator(base);
    if (context.createArchiveFolder && !CreateArchiveFolder(base, archivePath.c_str(), base)) {
        outcome.result = susie::kWriteError;
        return outcome;
    }

    HLOCAL table = nullptr;
    int result = plugin.GetArchiveInfo(archivePath.c_str(), 0, 0, &table);
    base::UniqueLocal owned(table);
    if (!table) {
        outcome.result = result != susie::kSuccess ? result : susie::kBrokenData;
        return outcome;
    }
    core::EntryTableView records(table);
    ArchiveSource source;
    source.plugin = &plugin;
    source.path = archivePath;
    EntryWriter writer(source, failures, std::string(core::GetFileNamePart(archivePath.c_str())) + ": ");
    for (size_t i = 0; i < records.Count(); ++i) {
        const susie::FileEntryRecord& record = records[i];
        std::string name(core::FieldText(record.filename));
        if (!progress.Step(name.c_str(), Progress::kCountItem)) {
            outcome.cancelled = true;
            break;
        }
        if (!writer.Extract(record, base)) {
            outcome.stopText = writer.StopText();
            break;
        }
    }
    return outcome;
}

}  // namespace operations
