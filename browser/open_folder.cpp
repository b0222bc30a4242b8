// Folder mode: listing a folder of the shell namespace, by path or by
// parsing name, one row per item, each row owning its item's identifier
// list.
#include "prop_list.h"

#include <shlobj.h>

#include <string>

#include "entry_text.h"
#include "folder_item_icons.h"
#include "registry_keys.h"
#include "shell_items.h"
#include "suspended_drawing.h"
#include "susie_plugin.h"
#include "wait_cursor.h"

using base::ComPtr;
using browser::UniqueItemIdList;

namespace {

// The overlay of a folder row: shortcut before shared before ghosted.
UINT RowState(SFGAOF attributes) {
    if (attributes & SFGAO_LINK) return INDEXTOOVERLAYMASK(2);
    if (attributes & SFGAO_SHARE) return INDEXTOOVERLAYMASK(1);
    if (attributes & SFGAO_GHOSTED) return LVIS_CUT;
    return 0;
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
    {
        browser::SuspendedDrawing suspended(*this, m_list);
        DeleteAllRows();
        m_context->ReleaseEntryTable();
        // From here every row is a folder row whose item data is owned.
        m_rowsAreFolderItems = true;
        browser::FolderItemIcons looks(folderId.get());

        for (int n = 0; items; ++n) {
            ITEMIDLIST* next = nullptr;
            if (items->Next(1, &next, nullptr) != S_OK || !next) break;
            UniqueItemIdList item(next);

            // SFGAO_LINK also tells FolderItemIcons that the icon is the item's own.
            SFGAOF attributes = SFGAO_LINK | SFGAO_SHARE | SFGAO_GHOSTED;
            const ITEMIDLIST* asked = item.get();
            if (FAILED(folder->GetAttributesOf(1, &asked, &attributes))) break;
            char name[260];
            if (!browser::GetDisplayName(folder.get(), item.get(), SHGDN_INFOLDER, name, sizeof name)) break;

            WIN32_FIND_DATAW found = {};
            bool haveFindData = SUCCEEDED(
                SHGetDataFromIDListW(folder.get(), item.get(), SHGDFIL_FINDDATA, &found, sizeof found));
            const browser::ItemLook& look = looks.Look(item.get(), haveFindData ? &found : nullptr, attributes);

            UINT state = RowState(attributes);
            int row = m_list.InsertItem(n, name, look.icon, reinterpret_cast<LPARAM>(item.get()), state,
                                        LVIS_OVERLAYMASK | LVIS_CUT);
            if (row < 0) break;  // the item is not the list's: it is freed here
            item.release();      // the row owns it now

            m_list.SetItemText(row, 2, look.typeName.c_str());
            if (haveFindData) {
                char text[64];
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    FormatSize(text, found.nFileSizeLow, found.nFileSizeHigh);
                    m_list.SetItemText(row, 1, text);
                }
                SYSTEMTIME local;
                if (browser::FileTimeToLocalTime(found.ftLastWriteTime, local)) {
                    browser::FormatDateTime(text, sizeof text, local);
                    m_list.SetItemText(row, 3, text);
                }
            }
        }

        // The shell's own order; the low 16 bits of CompareIDs's result,
        // read signed, order two items.
        auto compare = [&folder](LPARAM a, LPARAM b) {
            HRESULT hr = folder->CompareIDs(0, reinterpret_cast<const ITEMIDLIST*>(a),
                                            reinterpret_cast<const ITEMIDLIST*>(b));
            return FAILED(hr) ? 0 : static_cast<int>(static_cast<short>(HRESULT_CODE(hr)));
        };
        m_list.SortItems(compare);
    }
    ActivateAfterListing();

    m_context->recentFolders.AddToList(path);
    m_context->recentFolders.WriteToRegistry(TW_REG_APP_KEY);

    // A shell folder given by its parsing name ("::{...}") is titled by its
    // display name; the location keeps the parsing name.
    char shownName[260];
    if (path[0] == ':' &&
        browser::GetDisplayName(desktop.get(), folderId.get(), SHGDN_NORMAL, shownName, sizeof shownName)) {
        SetLocation(path.c_str(), shownName);
    } else {
        SetLocation(path.c_str(), path.c_str());
    }
    return susie::kSuccess;
}
