// The commands of the list page whose work lives in the folders above this
// one (extraction and conversion, the test bench). Each folder lists its
// commands in a table, one row each, and the program hands the tables to
// the page at start (CPropList::AddCommands). The page routes a command of
// its tables in one place: it takes the selection as the command starts
// and calls the row's function with it. So a new command is an identifier
// (resources/resource.h), a menu entry (resources/menus.rc) and a row.
#pragma once

#include <windows.h>

#include "app_context.h"
#include "selection.h"

namespace browser {

// Runs on the user-interface thread. page: the list page, the owner of
// what the command shows.
using PageCommandFn = void (*)(core::AppContext& context, const core::Selection& selection, HWND page);

// Which of the selected rows a command takes: all of them, the first one
// (in row order) alone for the commands that act on one row, or none for
// those that act on the listing itself.
enum class RowsTaken { kAll, kFirst, kNone };

struct PageCommand {
    WORD id;
    PageCommandFn run;
    RowsTaken rows = RowsTaken::kAll;
};

}  // namespace browser
