// What the test bench's GetFile commands tell a plug-in author beyond the
// extraction's own messages: why an entry could not be extracted (it is
// fetched once more in the same mode, by the checks' own code, and what
// went wrong is named), and, for the modes in which the plug-in writes the
// file, the name it wrote it under when that is not the record's file name.
#pragma once

#include <string>

#include "entry_writer.h"
#include "susie_plugin.h"

namespace testbench {

// The failure's reason: the plug-in's result text, a block smaller than
// the record, no file written; when the entry can be had after all, it was
// the writing that failed.
std::string ExplainGetFileFailure(const operations::ArchiveSource& source, const susie::FileEntryRecord& record);

// The reasons, and the box after the run that lists "written → record name"
// for each file the plug-in wrote under another name or in a folder.
const operations::EntryDiagnostics& GetFileDiagnostics();

}  // namespace testbench
