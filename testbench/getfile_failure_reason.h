// Why the test bench's GetFile commands could not extract an entry, for
// their failure list: the entry is fetched once more in the same mode, by
// the checks' own code, and what went wrong is named.
#pragma once

#include <string>

#include "entry_writer.h"
#include "susie_plugin.h"

namespace testbench {

// An operations::FailureExplainer: the plug-in's result text, a block
// smaller than the record, no file written; when the entry can be had
// after all, it was the writing that failed.
std::string ExplainGetFileFailure(const operations::ArchiveSource& source, const susie::FileEntryRecord& record);

}  // namespace testbench
