// The list page with the program's own commands, as the main window hands
// them to it, and a command given to it as its menus give it.
#pragma once

#include <windows.h>

#include "list_drag.h"
#include "list_page_commands.h"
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

}  // namespace hostile_testing
