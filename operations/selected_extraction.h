// "展開(&E)" without its windows: the selected entries of the open archive,
// or the selected archive files of a folder listing, written below the
// output folder. Run on the progress operation's worker; what happened
// comes back as the outcome.
#pragma once

#include "app_context.h"
#include "entry_writer.h"
#include "outcome.h"
#include "progress.h"
#include "selection.h"

namespace operations {

inline constexpr char kExtractComplaint[] = "展開できない";

// Archive view: the selection's records of the context's entry table,
// fetched with the GetFile flag word mode (kInputMemory: the archive as a
// memory image; kOutputMemory: the bytes come back in memory and are
// written here, otherwise the plug-in writes the file).
// diagnostics: the test bench's (each failure listed with its reason, the
// names the plug-in wrote files under told at the end), or none.
Outcome ExtractSelectedEntries(core::AppContext& context, const core::Selection& selection, unsigned mode,
                               Progress& progress, const EntryDiagnostics* diagnostics = nullptr);

// Folder view: every one of the selection's files that an archive plug-in
// accepts is extracted whole; the others go on the failure list.
Outcome ExtractSelectedFiles(core::AppContext& context, const core::Selection& selection, Progress& progress);

// One or the other, by the selection's view (mode and diagnostics count in
// archive view only).
Outcome ExtractSelection(core::AppContext& context, const core::Selection& selection, unsigned mode,
                         Progress& progress, const EntryDiagnostics* diagnostics = nullptr);

}  // namespace operations
