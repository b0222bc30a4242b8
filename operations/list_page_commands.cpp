// The list page's commands whose work is in this folder.
#include "list_page_commands.h"

#include "extract_file_progress.h"
#include "resource.h"
#include "susie_plugin.h"

namespace operations {

void RunExtraction(CPropList& page, unsigned mode) {
    CPropList::CExtractFileProgress operation(&page, mode);
    if (operation.HasWork()) operation.Execute();
}

void InstallListPageCommands(CPropList& page) {
    page.SetCommandHandler(ID_FILE_EXTRACT, [](CPropList& list, WORD) { RunExtraction(list, susie::kOutputMemory); });
}

}  // namespace operations
