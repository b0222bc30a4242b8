// The texts of an archive row, from its entry record. The record is
// outside input: its text fields are read within their bounds whether or
// not they end with a zero byte.
#pragma once

#include "susie_plugin.h"

namespace browser {

struct ArchiveRowTexts {
    char fileName[sizeof(susie::FileEntryRecord::filename) + 1];  // column 0
    char size[32];                                               // 1
    char date[32];                                               // 3, empty for time stamp 0
    char packedSize[32];                                         // 4
    char path[sizeof(susie::FileEntryRecord::path) + 1];          // 5
    char method[sizeof(susie::FileEntryRecord::method) + 1];      // 6, at most 8 characters
    char position[16];                                           // 7
    char crc[16];                                                // 8
};

void FormatArchiveRow(const susie::FileEntryRecord& record, ArchiveRowTexts& texts);

}  // namespace browser
