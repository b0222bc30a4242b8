// The list page's commands whose work is in this folder, plugged into the
// page by the program at start: "展開(&E)", "画像に変換(&C)" and dragging
// rows out.
#pragma once

#include "entry_writer.h"
#include "prop_list.h"

namespace operations {

void InstallListPageCommands(CPropList& page);

// "展開(&E)" with a GetFile flag word (susie::kInputMemory,
// susie::kOutputMemory): nothing without a selected row. The test bench's
// four GetFile commands call it with their flag words and their
// diagnostics, in archive view only.
void RunExtraction(CPropList& page, unsigned mode, const EntryDiagnostics* diagnostics = nullptr);

// "画像に変換(&C)": nothing without a selected row; nothing either, but the
// program asked to end after saying why, when the codec library is not
// bound.
void RunConversion(CPropList& page);

}  // namespace operations
