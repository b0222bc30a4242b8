// Read access to an archive plug-in's entry table. The table is outside
// input: it is read only within the memory block that holds it, so a table
// whose ending record is missing stops at the end of the block.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "susie_plugin.h"

namespace core {

// What a record's position, compsize or filesize holds where a 64-bit
// plug-in gave a number past 4 GiB, which the program's record cannot hold.
inline constexpr uint32_t kBeyond32Bits = 0xFFFFFFFF;
// How the lists show such a number.
inline constexpr char kBeyond32BitsText[] = "4 GB 超";

class EntryTableView {
public:
    // Locks the block (null is an empty table) for as long as the view lives.
    explicit EntryTableView(HLOCAL table);
    ~EntryTableView();
    EntryTableView(const EntryTableView&) = delete;
    EntryTableView& operator=(const EntryTableView&) = delete;

    bool IsValid() const { return records_ != nullptr; }
    // The records before the first whose method starts with a zero byte, or
    // before the end of the block.
    size_t Count() const { return count_; }
    const susie::FileEntryRecord& operator[](size_t i) const { return records_[i]; }
    // The record at index i, or null when i is outside the table.
    const susie::FileEntryRecord* At(size_t i) const { return i < count_ ? &records_[i] : nullptr; }

private:
    HLOCAL table_;
    const susie::FileEntryRecord* records_ = nullptr;
    size_t count_ = 0;
};

// The record's name as the plug-in gave it: its path and its file name as
// they stand, for what is reported of a record.
std::string RecordName(const susie::FileEntryRecord& record);

// The entry's name inside its archive: its path, then its file name. A
// plug-in that cuts its path field leaves out the path's closing backslash;
// it is put back, so that the two never run together.
std::string EntryName(const susie::FileEntryRecord& record);

}  // namespace core
