// The list page's commands whose work is in this folder.
#include "list_page_commands.h"

#include "convert_file_progress.h"
#include "extract_file_progress.h"
#include "list_drag.h"
#include "resource.h"
#include "susie_plugin.h"

namespace operations {

void RunExtraction(CPropList& page, unsigned mode, const EntryDiagnostics* diagnostics) {
    CPropList::CExtractFileProgress operation(&page, mode, diagnostics);
    if (operation.HasWork()) operation.Execute();
}

void RunConversion(CPropList& page) {
    CPropList::CConvertFileProgress operation(&page);
    if (!operation.HasWork()) return;
    // Here, not on the worker in the middle of the run.
    if (page.Context()->RequireCodec()) operation.Execute();
}

void InstallListPageCommands(CPropList& page) {
    page.SetCommandHandler(ID_FILE_EXTRACT, [](CPropList& list, WORD) { RunExtraction(list, susie::kOutputMemory); });
    page.SetDragHandler(DragSelectedRows);
    page.SetCommandHandler(ID_FILE_CONVERT, [](CPropList& list, WORD) { RunConversion(list); });
}

}  // namespace operations
