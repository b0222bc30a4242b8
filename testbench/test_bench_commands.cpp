// The commands plugged into the list page, and the four GetFile tests.
#include "test_bench_commands.h"

#include "getfile_diagnostics.h"
#include "list_page_commands.h"
#include "resource.h"
#include "susie_plugin.h"

namespace testbench {

void RunGetFileTest(CPropList& page, unsigned mode) {
    // Only entries of an archive: in a folder listing these do nothing. A
    // plug-in author is told why each entry failed, and under what name the
    // plug-in wrote a file.
    if (!page.IsArchiveMode()) return;
    operations::RunExtraction(page, mode, &GetFileDiagnostics());
}

void InstallTestBenchCommands(CPropList& page) {
    page.SetCommandHandler(ID_LIST_FILE_INFO, [](CPropList& p, WORD) { ShowFileInformation(p); });
    page.SetCommandHandler(ID_SPI_GET_PICTURE_INFO, [](CPropList& p, WORD) { ShowPictureInformation(p); });
    page.SetCommandHandler(ID_SPI_GET_PREVIEW, [](CPropList& p, WORD) { ShowPreview(p); });
    page.SetCommandHandler(ID_SPI_MEMORY_GET_ARCHIVE_INFO, [](CPropList& p, WORD) { CompareArchiveInfo(p); });
    page.SetCommandHandler(ID_SPI_FILE_GET_FILE_INFO, [](CPropList& p, WORD) { CompareFileInfo(p, false); });
    page.SetCommandHandler(ID_SPI_MEMORY_GET_FILE_INFO, [](CPropList& p, WORD) { CompareFileInfo(p, true); });
    page.SetCommandHandler(ID_SPI_FILE_GET_FILE_TO_MEMORY,
                           [](CPropList& p, WORD) { RunGetFileTest(p, susie::kOutputMemory); });
    page.SetCommandHandler(ID_SPI_FILE_GET_FILE_TO_FILE, [](CPropList& p, WORD) { RunGetFileTest(p, 0); });
    page.SetCommandHandler(ID_SPI_MEMORY_GET_FILE_TO_MEMORY,
                           [](CPropList& p, WORD) { RunGetFileTest(p, susie::kInputMemory | susie::kOutputMemory); });
    page.SetCommandHandler(ID_SPI_MEMORY_GET_FILE_TO_FILE,
                           [](CPropList& p, WORD) { RunGetFileTest(p, susie::kInputMemory); });
    page.SetCommandHandler(ID_SPI_MEASURE_SPEED, [](CPropList& p, WORD) { MeasureSpeed(p); });
}

}  // namespace testbench
