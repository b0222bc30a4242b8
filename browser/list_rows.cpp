/*
 * Answers the list control's questions about a row from one of two sources, told apart by whether
 * folder_ is set. ShowArchive and ShowFolder both clear first, so the two never mix. Describe
 * checks the row number and passes on to the archive or the folder branch. Names, icons and type
 * names from the shell are kept in the folder row by NameOf and LookUp, while sizes and dates are
 * fetched at each request.
 */
#include "list_rows.h"

#include <cstring>

#include "archive_row.h"
#include "entry_text.h"
#include "mbcs.h"
#include "unique_handle.h"

namespace browser {

// The first match decides alone, so a ghosted shortcut gets the shortcut overlay but is not drawn
// as cut.
UINT FolderRowState(SFGAOF attributes) {
    if (attributes & SFGAO_LINK) return INDEXTOOVERLAYMASK(2);
    if (attributes & SFGAO_SHARE) return INDEXTOOVERLAYMASK(1);
    if (attributes & SFGAO_GHOSTED) return LVIS_CUT;
    return 0;
}

void ListRows::Clear() {
    table_ = nullptr;
    archiveCount_ = 0;
    probe_.reset();
    // Goes before folderId_, to which it keeps a bare pointer.
    looks_.reset();
    folderRows_.clear();
    folderRows_.shrink_to_fit();
    folderId_.reset();
    folder_.reset();
}

void ListRows::ShowArchive(size_t count) {
    Clear();
    // The handle is only remembered, to be compared later with the context's; the rows do not free
    // it.
    table_ = context_->EntryTable();
    archiveCount_ = table_ ? count : 0;
    probe_ = std::make_unique<EntryProbe>(context_->WorkFolder());
}

void ListRows::ShowFolder(base::ComPtr<IShellFolder> folder, UniqueItemIdList folderId,
                          std::vector<FolderRow> rows) {
    Clear();
    folder_ = std::move(folder);
    folderId_ = std::move(folderId);
    folderRows_ = std::move(rows);
    // Made from the member, since the move has emptied the parameter and the list must live as
    // long as looks_.
    looks_ = std::make_unique<FolderItemIcons>(folderId_.get());
}

// Archive row 0 also gives 0, so the result alone does not tell the first row from a missing one.
// A folder row's pointer is borrowed and ends when the rows are replaced.
LPARAM ListRows::ItemData(int row) const {
    if (row < 0 || row >= Count()) return 0;
    if (folder_) return reinterpret_cast<LPARAM>(folderRows_[static_cast<size_t>(row)].item.get());
    return static_cast<LPARAM>(row);
}

void ListRows::Describe(LVITEMA& item) {
    if (item.iItem < 0 || item.iItem >= Count()) return;
    if (item.mask & LVIF_PARAM) item.lParam = ItemData(item.iItem);
    if (folder_) {
        DescribeFolderRow(item);
    } else {
        DescribeArchiveRow(item);
    }
}

bool ListRows::HoldsRecord(int row) const {
    // The division drops an incomplete record at the end: a block of two and a half records holds
    // rows 0 and 1. A negative row becomes a huge number and fails too.
    return static_cast<size_t>(row) < LocalSize(table_) / sizeof(susie::FileEntryRecord);
}

void ListRows::DescribeArchiveRow(LVITEMA& item) {
    // Rows listed from another table than the one held now show nothing
    // (the table changes only just before the rows do).
    if (!table_ || context_->EntryTable() != table_) {
        if ((item.mask & LVIF_TEXT) && item.cchTextMax > 0) item.pszText[0] = '\0';
        return;
    }
    // The record is read in place, so the lock has to last until the texts are copied out.
    base::LocalLock<const susie::FileEntryRecord> records(table_);
    if (!records || !HoldsRecord(item.iItem)) return;
    const susie::FileEntryRecord& record = records.get()[item.iItem];
    const bool wantsType = (item.mask & LVIF_TEXT) && item.iSubItem == kColumnType;
    if ((item.mask & LVIF_IMAGE) || wantsType) {
        // One probe serves both icon and type name, and is skipped when the list asks for neither.
        const ProbeResult& shown = probe_->Probe(record);
        if (item.mask & LVIF_IMAGE) item.iImage = shown.icon;
        if (wantsType && item.cchTextMax > 0) CopyCellText(shown.typeName, item.pszText, item.cchTextMax);
    }
    if ((item.mask & LVIF_TEXT) && !wantsType && item.cchTextMax > 0) {
        FormatArchiveCell(record, item.iSubItem, item.pszText, static_cast<size_t>(item.cchTextMax));
    }
}

const std::string& ListRows::NameOf(FolderRow& row) {
    if (!row.named) {
        // A name the shell cannot give shows empty.
        char name[260];
        if (GetDisplayName(folder_.get(), row.item.get(), SHGDN_INFOLDER, name, sizeof name)) row.name = name;
        // Set even when the shell gave no name, so that it is not asked again at each redraw.
        row.named = true;
    }
    return row.name;
}

void ListRows::LookUp(FolderRow& row) {
    if (row.looked) return;
    WIN32_FIND_DATAW found = {};
    bool haveFindData =
        SUCCEEDED(SHGetDataFromIDListW(folder_.get(), row.item.get(), SHGDFIL_FINDDATA, &found, sizeof found));
    // The reference holds only until the next Look, so both values are copied into the row.
    const ItemLook& look = looks_->Look(row.item.get(), haveFindData ? &found : nullptr, row.attributes);
    row.icon = look.icon;
    row.typeName = look.typeName;
    row.looked = true;
}

void ListRows::DescribeFolderRow(LVITEMA& item) {
    FolderRow& row = folderRows_[static_cast<size_t>(item.iItem)];
    if (item.mask & LVIF_STATE) {
        constexpr UINT kKept = LVIS_OVERLAYMASK | LVIS_CUT;
        // Only overlay and cut bits named in stateMask are replaced. With a mask of LVIS_CUT, a
        // ghosted row gets that bit, a shortcut has it cleared, and a selection bit stays as it
        // was.
        item.state = (item.state & ~(item.stateMask & kKept)) | (FolderRowState(row.attributes) & item.stateMask);
    }
    if (item.mask & LVIF_IMAGE) {
        LookUp(row);
        item.iImage = row.icon;
    }
    if (!(item.mask & LVIF_TEXT) || item.cchTextMax <= 0) return;
    const size_t size = static_cast<size_t>(item.cchTextMax);
    // Emptied first, so that each early return below leaves a terminated text.
    item.pszText[0] = '\0';
    switch (item.iSubItem) {
    case kColumnName:
        CopyCellText(NameOf(row), item.pszText, size);
        return;
    case kColumnType:
        LookUp(row);
        CopyCellText(row.typeName, item.pszText, size);
        return;
    case kColumnSize:
    case kColumnDate:
        break;
    default:
        return;  // columns 4 to 8 stay empty in folder mode
    }
    // Items with no find data (drives) show neither.
    WIN32_FIND_DATAW found = {};
    if (FAILED(SHGetDataFromIDListW(folder_.get(), row.item.get(), SHGDFIL_FINDDATA, &found, sizeof found))) return;
    char text[64];
    if (item.iSubItem == kColumnSize) {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
        FormatSize(text, found.nFileSizeLow, found.nFileSizeHigh);
    } else {
        SYSTEMTIME local;
        if (!FileTimeToLocalTime(found.ftLastWriteTime, local)) return;
        FormatDateTime(text, sizeof text, local);
    }
    CopyCellText(text, item.pszText, size);
}

// The caller keeps row below Count(): a folder row is not checked here.
std::string ListRows::RowName(int row) {
    if (folder_) return NameOf(folderRows_[static_cast<size_t>(row)]);
    if (!table_ || context_->EntryTable() != table_) return {};
    base::LocalLock<const susie::FileEntryRecord> records(table_);
    if (!records || !HoldsRecord(row)) return {};
    return std::string(core::FieldText(records.get()[row].filename));
}

int ListRows::Find(const char* text, int start, bool partial, bool wrap) {
    const int count = Count();
    if (!text || count == 0) return -1;
    const int length = static_cast<int>(std::strlen(text));
    auto matches = [&](int row) {
        std::string name = RowName(row);
        // For "re", the name "Readme" is cut to "Re" and then compares equal; a shorter name
        // cannot match.
        if (partial) {
            if (static_cast<int>(name.size()) < length) return false;
            name.resize(static_cast<size_t>(length));
        }
        return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name.data(), static_cast<int>(name.size()), text,
                              length) == CSTR_EQUAL;
    };
    // With 5 rows, start 3 and wrap, the order is 3, 4, 0, 1, 2. A start of -1 becomes 0, which
    // leaves the second loop nothing to do.
    if (start < 0 || start >= count) start = 0;
    for (int row = start; row < count; ++row) {
        if (matches(row)) return row;
    }
    if (wrap) {
        for (int row = 0; row < start; ++row) {
            if (matches(row)) return row;
        }
    }
    return -1;
}

}  // namespace browser
