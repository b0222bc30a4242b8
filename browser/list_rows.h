// The rows of the list page. The list is virtual (LVS_OWNERDATA): it holds
// no rows, only their number and selection, and asks for what it draws. An
// archive row is the record of the same index in the context's entry table;
// a folder row is an item of the page's own array, in the shell's order.
// Texts, icons and overlay states are made when the list asks for them
// (LVN_GETDISPINFO), so a listing costs next to nothing a row, and a row
// keeps nothing it does not need: an archive row nothing at all, a folder
// row its identifier list and what was once asked of the shell about it.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app_context.h"
#include "com_ptr.h"
#include "entry_probe.h"
#include "folder_item_icons.h"
#include "shell_items.h"

namespace browser {

struct FolderRow {
    UniqueItemIdList item;  // relative to the folder, as the enumeration gave it
    SFGAOF attributes = 0;  // SFGAO_LINK, SFGAO_SHARE, SFGAO_GHOSTED as the folder gave them
    // What the shell was asked when the row was first shown.
    bool named = false;
    bool looked = false;
    std::string name;  // the in-folder display name, ANSI
    int icon = 0;
    std::string typeName;
};

// The overlay states a folder row shows: shortcut before shared before
// ghosted.
UINT FolderRowState(SFGAOF attributes);

class ListRows {
public:
    explicit ListRows(const core::AppContext* context) : context_(context) {}

    // No rows.
    void Clear();
    // One row for each of the count records of the entry table the context
    // holds now.
    void ShowArchive(size_t count);
    // The items of folder (whose absolute identifier list is folderId), in
    // the order given; the rows own them.
    void ShowFolder(base::ComPtr<IShellFolder> folder, UniqueItemIdList folderId, std::vector<FolderRow> rows);

    int Count() const { return static_cast<int>(folder_ ? folderRows_.size() : archiveCount_); }
    bool AreFolderItems() const { return static_cast<bool>(folder_); }

    // The row's item data: the record's index in the entry table (archive
    // rows) or the item's identifier list, relative to the listed folder
    // (folder rows); 0 for a row that does not exist.
    LPARAM ItemData(int row) const;

    // Fills in what the list asks of item.iItem (LVN_GETDISPINFO): the text
    // of column item.iSubItem, the image, the overlay states and the item
    // data.
    void Describe(LVITEMA& item);

    // The first row from start on (to the end, then from the top when wrap)
    // whose name is text, or begins with it when partial, letter case
    // ignored; -1 when none is (LVN_ODFINDITEM).
    int Find(const char* text, int start, bool partial, bool wrap);

private:
    void DescribeArchiveRow(LVITEMA& item);
    // Whether the block of the table holds the row's record whole.
    bool HoldsRecord(int row) const;
    void DescribeFolderRow(LVITEMA& item);
    const std::string& NameOf(FolderRow& row);
    void LookUp(FolderRow& row);
    std::string RowName(int row);

    const core::AppContext* context_;

    // Archive rows: the table they were listed from, and the probe of their
    // icons and type names, one per extension.
    HLOCAL table_ = nullptr;
    size_t archiveCount_ = 0;
    std::unique_ptr<EntryProbe> probe_;

    // Folder rows.
    base::ComPtr<IShellFolder> folder_;
    UniqueItemIdList folderId_;
    std::vector<FolderRow> folderRows_;
    std::unique_ptr<FolderItemIcons> looks_;
};

}  // namespace browser
