#include "entry_record.h"

#include <cstring>
#include <limits>

namespace axzip {
namespace {

static_assert(sizeof(SafeName::path) == sizeof(susie::FileEntryRecord::path));
static_assert(sizeof(SafeName::filename) == sizeof(susie::FileEntryRecord::filename));

// The record's fields are 32-bit; a ZIP64 value beyond them shows as the
// largest one, which no 32-bit host can reach anyway.
uint32_t Saturated(uint64_t value) {
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(value);
}

}  // namespace

void RecordMaker::FillName(const CentralEntry& entry, susie::FileEntryRecord& record) {
    SafeName name;
    DescribeName(converter_, entry.name, entry.flags, name);
    std::memcpy(record.path, name.path, sizeof record.path);
    std::memcpy(record.filename, name.filename, sizeof record.filename);
}

void RecordMaker::FillDetails(const CentralEntry& entry, susie::FileEntryRecord& record) {
    MethodText(entry.method, record.method);
    record.position = Saturated(static_cast<uint64_t>(entry.localHeader));  // checked not negative
    record.compsize = Saturated(entry.compressedSize);
    record.filesize = Saturated(entry.size);
    record.timestamp = EntryTimestamp(entry);
    record.crc = entry.crc;
}

}  // namespace axzip
