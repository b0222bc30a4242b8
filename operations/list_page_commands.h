// The list page's commands whose work is in this folder, plugged into the
// page by the program at start: "展開(&E)" and "画像に変換(&C)".
#pragma once

#include "prop_list.h"

namespace operations {

void InstallListPageCommands(CPropList& page);

// "展開(&E)" with a GetFile flag word: nothing without a selected row.
void RunExtraction(CPropList& page, unsigned mode);

// "画像に変換(&C)": nothing without a selected row; ends the process, after
// saying why, when the codec library is not bound.
void RunConversion(CPropList& page);

}  // namespace operations
