// Dragging the selected rows of the list page out to other programs, as
// the standard file list (CF_HDROP), for copying only. A folder listing's
// rows are files that exist: the list names them, by their full paths.
// An archive's entries are extracted for the drag only when a receiver
// asks for the data (CListDropSource), and deleted when the drag is over;
// while such a drag runs the page takes no dropped files, so a drop of
// the drag onto the page itself opens nothing.
#pragma once

#include <windows.h>

#include "app_context.h"
#include "selection.h"

namespace operations {

// The page's LVN_BEGINDRAG (CPropList::SetDragCommand): returns when the
// drag is over. The effect the receiver reports is not used: a "move"
// deletes nothing.
void DragSelectedRows(core::AppContext& context, const core::Selection& selection, HWND page);

}  // namespace operations
