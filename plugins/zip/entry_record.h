// Entries of the central directory as records of the plug-in interface.
#pragma once

#include "entry_description.h"
#include "susie_plugin.h"
#include "zip_directory.h"

namespace axzip {

class RecordMaker {
public:
    // Only the path and the file name, for a search by name.
    void FillName(const CentralEntry& entry, susie::FileEntryRecord& record);
    // Everything else.
    void FillDetails(const CentralEntry& entry, susie::FileEntryRecord& record);

private:
    NameConverter converter_;
};

}  // namespace axzip
