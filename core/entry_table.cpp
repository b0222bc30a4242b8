#include "entry_table.h"

namespace core {

EntryTableView::EntryTableView(HLOCAL table) : table_(table) {
    if (!table_) return;
    records_ = static_cast<const susie::FileEntryRecord*>(LocalLock(table_));
    if (!records_) return;
    size_t capacity = LocalSize(table_) / sizeof(susie::FileEntryRecord);
    while (count_ < capacity && records_[count_].method[0] != 0) ++count_;
}

EntryTableView::~EntryTableView() {
    if (records_) LocalUnlock(table_);
}

}  // namespace core
