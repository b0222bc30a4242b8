// Folder mode: listing a folder of the shell namespace, by path or by
// parsing name, one row per item, the page owning the items' identifier
// lists. The listing asks the shell only for what orders the rows and for
// their overlays; names, icons, types, sizes and dates are asked when the
// list shows a row (ListRows).
#include "prop_list.h"

#include <shlobj.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "registry_keys.h"
#include "shell_items.h"
#include "suspended_drawing.h"
#include "susie_plugin.h"
#include "wait_cursor.h"

using base::ComPtr;
using browser::FolderRow;
using browser::UniqueItemIdList;

namespace {

// The folder's items in the enumeration's order, each with its overlay
// attributes. An item whose attributes cannot be read ends the list there.
std::vector<FolderRow> ReadItems(IShellFolder* folder, IEnumIDList* items) {
    std::vector<FolderRow> rows;
    while (items) {
        ITEMIDLIST* next = nullptr;
        if (items->Next(1, &next, nullptr) != S_OK || !next) break;
        FolderRow row;
        row.item.reset(next);
        // SFGAO_LINK also tells FolderItemIcons that the icon is the item's own.
        row.attributes = SFGAO_LINK | SFGAO_SHARE | SFGAO_GHOSTED;
        const ITEMIDLIST* asked = row.item.get();
        if (FAILED(folder->GetAttributesOf(1, &asked, &row.attributes))) break;
        rows.push_back(std::move(row));
    }
    return rows;
}

// The shell's own order; the low 16 bits of CompareIDs's result, read
// signed, order two items, and a failed comparison counts as equal.
void SortLikeTheShell(IShellFolder* folder, std::vector<FolderRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [folder](const FolderRow& a, const FolderRow& b) {
        HRESULT hr = folder->CompareIDs(0, a.item.get(), b.item.get());
        return SUCCEEDED(hr) && static_cast<short>(HRESULT_CODE(hr)) < 0;
    });
}

}  // namespace

int CPropList::OpenFolder(const char* pathArgument) {
    if (!pathArgument) return susie::kReadError;
    // A copy: the caller may pass the context's own current path, which
    // this listing replaces.
    const std::string path = pathArgument;

    ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.put()))) return susie::kReadError;
    UniqueItemIdList folderId;
    if (!browser::ParseWithDesktop(desktop.get(), m_hWnd, path.c_str(), folderId)) return susie::kReadError;
    ComPtr<IShellFolder> folder;
    if (FAILED(desktop->BindToObject(folderId.get(), nullptr, IID_IShellFolder, folder.put_void())))
        return susie::kMemoryError;
    ComPtr<IEnumIDList> items;
    // S_FALSE with no enumerator is a success: the folder has no items.
    if (FAILED(folder->EnumObjects(m_hWnd, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                                   items.put()))) {
        return susie::kMemoryError;
    }

    tk::CWaitCursor wait;
    // The new rows are read and sorted before the old ones go; a folder
    // too large for the memory there is leaves the listing as it was.
    std::vector<FolderRow> rows;
    try {
        rows = ReadItems(folder.get(), items.get());
        SortLikeTheShell(folder.get(), rows);
    } catch (const std::bad_alloc&) {
        return susie::kNoMemory;
    }
    // A shell folder given by its parsing name ("::{...}") is titled by its
    // display name; the location keeps the parsing name.
    char shownName[260];
    const bool byDisplayName =
        path[0] == ':' && browser::GetDisplayName(desktop.get(), folderId.get(), SHGDN_NORMAL, shownName,
                                                  sizeof shownName);
    {
        browser::SuspendedDrawing suspended(*this, m_list);
        DeleteAllRows();
        m_context->ReleaseEntryTable();
        m_rows.ShowFolder(std::move(folder), std::move(folderId), std::move(rows));
        ShowRows();
    }
    ActivateAfterListing();

    if (!m_context->IsInWorkFolder(path.c_str())) {
        m_context->RecentFolders().AddToList(path);
        m_context->RecentFolders().WriteToRegistry(TW_REG_APP_KEY);
    }

    SetLocation(path.c_str(), byDisplayName ? shownName : path.c_str());
    return susie::kSuccess;
}
