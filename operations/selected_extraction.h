// "展開(&E)" without its windows: the selected entries of the open archive,
// or the selected archive files of a folder listing, written below the
// output folder. Run on the progress operation's worker; messages go
// through core::ShowMessageBox, owned by owner (the list page).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "app_context.h"
#include "entry_writer.h"
#include "progress.h"

namespace operations {

inline constexpr char kExtractComplaint[] = "展開できない";

// Archive view: the records at these indices of the context's entry table,
// fetched with the GetFile flag word mode (kInputMemory: the archive as a
// memory image; kOutputMemory: the bytes come back in memory and are
// written here, otherwise the plug-in writes the file).
// diagnostics: the test bench's (each failure listed with its reason, the
// names the plug-in wrote files under shown at the end), or none.
void ExtractSelectedEntries(core::AppContext& context, const std::vector<size_t>& indices, unsigned mode,
                            HWND owner, Progress& progress, const EntryDiagnostics* diagnostics = nullptr);

// Folder view: every one of these files that an archive plug-in accepts is
// extracted whole; the others go on the failure list.
void ExtractSelectedFiles(core::AppContext& context, const std::vector<std::string>& paths, HWND owner,
                          Progress& progress);

}  // namespace operations
