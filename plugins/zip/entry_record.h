// Entries of the central directory as records of the plug-in interface,
// with code page 932 names (FileEntryRecord) or UTF-16 ones
// (FileEntryRecordW).
#pragma once

#include "entry_description.h"
#include "susie_plugin.h"
#include "zip_directory.h"

namespace axzip {

class RecordMaker {
public:
    // Only the path and the file name, for a search by name.
    void FillName(const CentralEntry& entry, susie::FileEntryRecord& record);
    void FillName(const CentralEntry& entry, susie::FileEntryRecordW& record);
    // Everything else.
    void FillDetails(const CentralEntry& entry, susie::FileEntryRecord& record);
    void FillDetails(const CentralEntry& entry, susie::FileEntryRecordW& record);

private:
    NameConverter converter_;
};

}  // namespace axzip
