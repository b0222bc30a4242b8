/*
 * Counts a locked block's records once, at construction, and joins a record's path and file name
 * into one string.
 */
#include "entry_table.h"

#include "mbcs.h"

namespace core {

EntryTableView::EntryTableView(HLOCAL table) : table_(table) {
    if (!table_) return;
    records_ = static_cast<const susie::FileEntryRecord*>(LocalLock(table_));
    if (!records_) return;
    // The division rounds down, so a partial record at the end of the block is not counted.
    size_t capacity = LocalSize(table_) / sizeof(susie::FileEntryRecord);
    while (count_ < capacity && records_[count_].method[0] != 0) ++count_;
}

EntryTableView::~EntryTableView() {
    if (records_) LocalUnlock(table_);
}

std::string RecordName(const susie::FileEntryRecord& record) {
    return std::string(FieldText(record.path)) + std::string(FieldText(record.filename));
}

std::string EntryName(const susie::FileEntryRecord& record) {
    std::string name(FieldText(record.path));
    // Path "a" and file "b" give "a\b"; an empty path gives just "b".
    if (!name.empty() && !EndsWithSeparator(name)) name += '\\';
    name += FieldText(record.filename);
    return name;
}

}  // namespace core
