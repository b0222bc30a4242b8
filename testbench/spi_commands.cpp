// The test bench's command table, and the four GetFile tests.
#include "spi_commands.h"

#include "getfile_diagnostics.h"
#include "list_page_commands.h"
#include "resource.h"
#include "susie_plugin.h"

namespace testbench {
namespace {

using browser::RowsTaken;

template <unsigned mode>
void GetFileTest(core::AppContext& context, const core::Selection& selection, HWND page) {
    RunGetFileTest(context, selection, page, mode);
}

template <bool memoryInput>
void FileInfoTest(core::AppContext& context, const core::Selection& selection, HWND page) {
    CompareFileInfo(context, selection, page, memoryInput);
}

}  // namespace

void RunGetFileTest(core::AppContext& context, const core::Selection& selection, HWND page, unsigned mode) {
    // Only entries of an archive: in a folder listing these do nothing. A
    // plug-in author is told why each entry failed, and under what name the
    // plug-in wrote a file.
    if (!selection.archiveView) return;
    operations::RunExtraction(context, selection, page, mode, &GetFileDiagnostics());
}

std::span<const browser::PageCommand> TestBenchCommands() {
    static const browser::PageCommand commands[] = {
        {ID_LIST_FILE_INFO, ShowFileInformation, RowsTaken::kFirst},
        {ID_SPI_GET_PICTURE_INFO, ShowPictureInformation, RowsTaken::kFirst},
        {ID_SPI_GET_PREVIEW, ShowPreview, RowsTaken::kFirst},
        {ID_SPI_MEMORY_GET_ARCHIVE_INFO, CompareArchiveInfo, RowsTaken::kNone},
        {ID_SPI_FILE_GET_FILE_INFO, FileInfoTest<false>, RowsTaken::kNone},
        {ID_SPI_MEMORY_GET_FILE_INFO, FileInfoTest<true>, RowsTaken::kNone},
        {ID_SPI_FILE_GET_FILE_TO_MEMORY, GetFileTest<susie::kOutputMemory>},
        {ID_SPI_FILE_GET_FILE_TO_FILE, GetFileTest<0>},
        {ID_SPI_MEMORY_GET_FILE_TO_MEMORY, GetFileTest<susie::kInputMemory | susie::kOutputMemory>},
        {ID_SPI_MEMORY_GET_FILE_TO_FILE, GetFileTest<susie::kInputMemory>},
        {ID_SPI_MEASURE_SPEED, MeasureSpeed, RowsTaken::kFirst},
    };
    return commands;
}

}  // namespace testbench
