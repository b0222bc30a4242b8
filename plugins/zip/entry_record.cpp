#include "entry_record.h"

#include <cstring>
#include <limits>

namespace axzip {
namespace {

static_assert(sizeof(SafeName::path) == sizeof(susie::FileEntryRecord::path));
static_assert(sizeof(SafeName::filename) == sizeof(susie::FileEntryRecord::filename));
static_assert(sizeof(SafeNameW::path) == sizeof(susie::FileEntryRecordW::path));
static_assert(sizeof(SafeNameW::filename) == sizeof(susie::FileEntryRecordW::filename));

// The records' fields are pointer-sized; in a 32-bit plug-in a ZIP64 value
// beyond them shows as the largest one, which no 32-bit host can reach anyway.
uintptr_t Saturated(uint64_t value) {
    return value > std::numeric_limits<uintptr_t>::max() ? std::numeric_limits<uintptr_t>::max()
                                                         : static_cast<uintptr_t>(value);
}

template <typename Record>
void FillRecordDetails(const CentralEntry& entry, Record& record) {
    MethodText(entry.method, record.method);
    record.position = Saturated(static_cast<uint64_t>(entry.localHeader));  // checked not negative
    record.compsize = Saturated(entry.compressedSize);
    record.filesize = Saturated(entry.size);
    record.timestamp = EntryTimestamp(entry);
    record.crc = entry.crc;
    // A 64-bit record's closing padding: no byte of a table is left unwritten.
    if constexpr (requires { record.dummy; }) std::memset(record.dummy, 0, sizeof record.dummy);
}

}  // namespace

void RecordMaker::FillName(const CentralEntry& entry, susie::FileEntryRecord& record) {
    SafeName name;
    DescribeName(converter_, entry.name, entry.flags, name);
    std::memcpy(record.path, name.path, sizeof record.path);
    std::memcpy(record.filename, name.filename, sizeof record.filename);
}

void RecordMaker::FillName(const CentralEntry& entry, susie::FileEntryRecordW& record) {
    SafeNameW name;
    DescribeName(converter_, entry.name, entry.flags, name);
    std::memcpy(record.path, name.path, sizeof record.path);
    std::memcpy(record.filename, name.filename, sizeof record.filename);
}

void RecordMaker::FillDetails(const CentralEntry& entry, susie::FileEntryRecord& record) {
    FillRecordDetails(entry, record);
}

void RecordMaker::FillDetails(const CentralEntry& entry, susie::FileEntryRecordW& record) {
    FillRecordDetails(entry, record);
}

}  // namespace axzip
