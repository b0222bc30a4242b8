// The folder listing's figures: the real OpenFolder, and each shell call a
// row costs, measured on its own.
#pragma once

#include "bench_page.h"
#include "working_set.h"

namespace bench {

// Lists the folder at path (a Windows path) and prints its figures; false
// when it could not be listed.
bool MeasureFolderListing(BenchSheet& sheet, const char* path);

}  // namespace bench
