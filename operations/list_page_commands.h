// The list page's commands whose work is in this folder, plugged into the
// page by the program at start: "展開(&E)" so far.
#pragma once

#include "prop_list.h"

namespace operations {

void InstallListPageCommands(CPropList& page);

// "展開(&E)" with a GetFile flag word: nothing without a selected row.
// explainFailures: the failure list gives each entry's reason.
void RunExtraction(CPropList& page, unsigned mode, bool explainFailures = false);

}  // namespace operations
