// The list page's commands whose work is in this folder, plugged into the
// page by the program at start: "展開(&E)" so far.
#pragma once

#include "prop_list.h"

namespace operations {

void InstallListPageCommands(CPropList& page);

// "展開(&E)" with a GetFile flag word (susie::kInputMemory,
// susie::kOutputMemory): nothing without a selected row. The test bench's
// four GetFile commands call it with their flag words, in archive view only.
void RunExtraction(CPropList& page, unsigned mode);

}  // namespace operations
