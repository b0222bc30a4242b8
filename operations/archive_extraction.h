// The extraction of a whole archive file into a folder, every entry in
// its sub-folder, below a folder named after the archive when the setting
// "アーカイブ名でフォルダを作成" is on. Used for the archives selected in a
// folder listing. Every entry is written as it is (through EntryWriter).
#pragma once

#include <string>

#include "app_context.h"
#include "failure_list.h"
#include "plugin_module.h"
#include "progress.h"

namespace operations {

struct ArchiveExtractionResult {
    // 0 once the entry table was read (whatever became of single entries,
    // also after a cancel); 9 when the folder named after the archive
    // cannot be created; otherwise GetArchiveInfo's result.
    int result = 0;
    // Not empty when nothing more can be written: why (the run stops).
    std::string stopText;
    bool cancelled = false;
};

// destination: the output folder (it exists). Entries that fail go on
// failures as "archive name: entry name".
ArchiveExtractionResult ExtractArchive(core::AppContext& context, const std::string& destination,
                                       const std::string& archivePath, const core::PluginModule& plugin,
                                       Progress& progress, FailureList& failures);

// The folder named after an archive file (its name without the
// extension) below base, which ends with a separator; created when it does
// not exist. False when it cannot be made or its name is no plain name.
bool CreateArchiveFolder(const std::string& base, const char* archivePath, std::string& folder);

}  // namespace operations
