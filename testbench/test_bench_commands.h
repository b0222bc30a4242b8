// The list page's test-bench commands, plugged into the page by the program
// at start: "ファイル情報(&F)", the "&SPI" menu and the speed measurement.
#pragma once

#include "prop_list.h"

namespace testbench {

void InstallTestBenchCommands(CPropList& page);

// The commands, one by one (the identifier picks the variant).
void ShowFileInformation(CPropList& page);
void ShowPictureInformation(CPropList& page);
void ShowPreview(CPropList& page);
void CompareArchiveInfo(CPropList& page);
void CompareFileInfo(CPropList& page, bool memoryInput);
void RunGetFileTest(CPropList& page, unsigned mode);
void MeasureSpeed(CPropList& page);

}  // namespace testbench
