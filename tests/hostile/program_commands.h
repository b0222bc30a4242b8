// The list page with the program's own commands, as the main window hands
// them to it, a command given to it as its menus give it, and a batch
// conversion as the main window's menu runs it.
#pragma once

#include <windows.h>

#include <string>

#include "batch_conversion.h"
#include "list_drag.h"
#include "list_page_commands.h"
#include "progress_operations.h"
#include "prop_list.h"
#include "resource.h"
#include "spi_commands.h"

namespace hostile_testing {

inline void AddProgramCommands(CPropList& page) {
    page.AddCommands(operations::ListPageCommands());
    page.AddCommands(testbench::TestBenchCommands());
    page.SetDragCommand(operations::DragSelectedRows);
}

inline void RunPageCommand(CPropList& page, WORD id) { page.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

inline void RunBatch(CPropList& page, operations::BatchOperation::Batch batch, const std::string& path) {
    operations::BatchOperation(*page.Context(), batch, path, page).Start();
}

}  // namespace hostile_testing
