// The archive listing's figures: the archive plug-in's own GetArchiveInfo
// apart from the program's part of the listing, the memory the listing
// holds, scrolling, and extracting one entry of the listing.
#pragma once

#include "bench_page.h"

namespace bench {

// Lists the archive at path and prints its figures; when outputFolder is
// given, also extracts the middle row's entry into it. False when something
// failed.
bool MeasureArchiveListing(BenchSheet& sheet, const char* path, const char* outputFolder);

}  // namespace bench
