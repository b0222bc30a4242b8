// The list page's test-bench commands, handed to the page by the program at
// start: "ファイル情報(&F)", the "&SPI" menu and the speed measurement. Each
// runs on the user-interface thread on the selection taken as it starts:
// the checks (checks/) do the work and give values, and these show them.
#pragma once

#include <windows.h>

#include <span>

#include "app_context.h"
#include "page_command.h"
#include "selection.h"

namespace testbench {

std::span<const browser::PageCommand> TestBenchCommands();

// The commands, one by one (the identifier picks the variant). Those on one
// row act on the selection's first row.
void ShowFileInformation(core::AppContext& context, const core::Selection& selection, HWND page);
void ShowPictureInformation(core::AppContext& context, const core::Selection& selection, HWND page);
void ShowPreview(core::AppContext& context, const core::Selection& selection, HWND page);
void CompareArchiveInfo(core::AppContext& context, const core::Selection& selection, HWND page);
void CompareFileInfo(core::AppContext& context, const core::Selection& selection, HWND page, bool memoryInput);
void RunGetFileTest(core::AppContext& context, const core::Selection& selection, HWND page, unsigned mode);
void MeasureSpeed(core::AppContext& context, const core::Selection& selection, HWND page);

}  // namespace testbench
