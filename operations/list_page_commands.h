// The list page's commands whose work is in this folder, handed to the page
// by the program at start: "展開(&E)", "画像に変換(&C)" and dragging rows out.
#pragma once

#include <windows.h>

#include <span>

#include "app_context.h"
#include "entry_writer.h"
#include "page_command.h"
#include "selection.h"

namespace operations {

std::span<const browser::PageCommand> ListPageCommands();

// "展開(&E)" with a GetFile flag word (susie::kInputMemory,
// susie::kOutputMemory): nothing without a selected row. The test bench's
// four GetFile commands run it with their flag words and their
// diagnostics.
void RunExtraction(core::AppContext& context, const core::Selection& selection, HWND page, unsigned mode,
                   const EntryDiagnostics* diagnostics = nullptr);

// "画像に変換(&C)": nothing without a selected row; nothing either, but the
// program asked to end after saying why, when the codec library is not
// bound.
void RunConversion(core::AppContext& context, const core::Selection& selection, HWND page);

}  // namespace operations
