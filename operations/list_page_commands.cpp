// The list page's commands whose work is in this folder.
#include "list_page_commands.h"

#include "progress_operations.h"
#include "resource.h"
#include "susie_plugin.h"

namespace operations {

void RunExtraction(core::AppContext& context, const core::Selection& selection, HWND page, unsigned mode,
                   const EntryDiagnostics* diagnostics) {
    ExtractOperation operation(context, selection, page, mode, diagnostics);
    if (operation.HasWork()) operation.Start();
}

void RunConversion(core::AppContext& context, const core::Selection& selection, HWND page) {
    ConvertOperation operation(context, selection, page);
    if (!operation.HasWork()) return;
    // Here, not on the worker in the middle of the run.
    if (context.RequireCodec()) operation.Start();
}

std::span<const browser::PageCommand> ListPageCommands() {
    static const browser::PageCommand commands[] = {
        {ID_FILE_EXTRACT, [](core::AppContext& context, const core::Selection& selection, HWND page) {
             RunExtraction(context, selection, page, susie::kOutputMemory);
         }},
        {ID_FILE_CONVERT, RunConversion},
    };
    return commands;
}

}  // namespace operations
