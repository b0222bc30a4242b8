// The list page's commands whose work is in this folder, plugged into the
// page by the program at start: "展開(&E)" so far.
#pragma once

#include "entry_writer.h"
#include "prop_list.h"

namespace operations {

void InstallListPageCommands(CPropList& page);

// "展開(&E)" with a GetFile flag word: nothing without a selected row.
// explain: when set, the failure list gives each entry's reason.
void RunExtraction(CPropList& page, unsigned mode, FailureExplainer explain = nullptr);

}  // namespace operations
