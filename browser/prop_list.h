// The list page: the first page of the main window. It shows the entries of
// the open archive (archive mode, while the context holds an entry table)
// or the items of a folder (folder mode), and is where the user opens,
// extracts, converts and tests entries.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "app_context.h"
#include "controls.h"
#include "list_rows.h"
#include "page_command.h"
#include "property_page.h"
#include "resource.h"
#include "selection.h"
#include "unique_handle.h"
#include "work_copies.h"

class CPropList : public tk::CPropertyPageImpl<CPropList> {
public:
    enum { IDD = IDD_PROP_LIST };

    explicit CPropList(core::AppContext* context) : m_context(context), m_rows(context) {}

    // Opens a file (image null: name is its path, sizeOrOffset where its
    // data begins) or a memory image of an entry (name is its name inside
    // the archive, sizeOrOffset the image's size) as an archive or a
    // picture. A SusieResult; shows no message.
    int OpenArchive(const char* name, uint32_t sizeOrOffset, const void* image);
    // After an archive file or a picture file opened: the newest recent file.
    void AddToRecentFiles(const std::string& path);
    // Lists a folder of the shell namespace, by path or parsing name.
    int OpenFolder(const char* path);
    // Opens the first selected row.
    void OpenSelected();
    // Opens path (code page 932) as a dropped file or folder: a shortcut is
    // followed to its end, a folder is listed, anything else is offered to
    // the plug-ins and never handed to the system; a listing or a picture
    // that fails is reported. False, with nothing shown, when path names
    // nothing the shell can parse, or a shortcut that leads nowhere or back
    // to itself.
    bool OpenPath(const char* path);
    // The current location and the main window's title: the product name,
    // and " - " with shownName (or path's file-name part) when path is set,
    // then the plug-in that listed it in brackets, when one did.
    void SetLocation(const char* path, const char* shownName, const char* listedBy = nullptr);
    // Reopens the previous location.
    void GoBack();
    // The main window has moved to a monitor of another DPI: the columns
    // keep their widths as the user left them, in the new DPI's pixels, and
    // the icons are taken at the new sizes.
    void FollowDpi(UINT dpi);

    static void FormatSize(char* text, uint32_t low, uint32_t high);

    // The commands whose work lives in the folders above (see
    // page_command.h); a command id of no table does nothing. Dragging the
    // selected rows out (LVN_BEGINDRAG) is plugged in the same way, since
    // an archive's entries are extracted for it.
    void AddCommands(std::span<const browser::PageCommand> commands);
    void SetDragCommand(browser::PageCommandFn drag) { m_dragCommand = drag; }

    // The selected rows as a command takes them: in archive view their
    // records' indices, in folder view their full paths, with the location
    // they are shown from.
    core::Selection TakeSelection(browser::RowsTaken rows = browser::RowsTaken::kAll) const;

    // The list is virtual: it holds the number of rows, their selection and
    // focus (read them there: GetNextItem with LVNI_SELECTED,
    // GetSelectedCount, SetItemState), and asks the page for the texts it
    // shows (GetItemText gives them as they are shown). It holds no item
    // data: read those here.
    tk::CListViewCtrl& List() { return m_list; }
    // The item data of a row: in archive mode the index of the row's record
    // in the context's entry table; in folder mode the item's identifier
    // list (a const ITEMIDLIST*), relative to the listed folder (the
    // context's currentPath), owned by the page until the next listing. 0
    // for a row that does not exist. Reads no window: a worker may call it
    // while a progress operation keeps the rows from changing.
    LPARAM RowItemData(int row) const { return m_rows.ItemData(row); }
    // The item data of the selected rows (or of the first one, or of none),
    // in row order.
    std::vector<LPARAM> SelectedItemData(browser::RowsTaken rows = browser::RowsTaken::kAll) const;

    core::AppContext* Context() const { return m_context; }
    bool IsArchiveMode() const { return m_context->EntryTable() != nullptr; }

    static tk::MessageMap<CPropList> GetMessageMap();

private:
    // The property sheet this page is on.
    tk::CWindow Main() const { return GetParent(); }
    void InitFrame();
    void InsertColumns();
    // The main window's icons and the rows' icons at the sizes of m_dpi.
    void LoadFrameIcons();
    void UseRowIcons();
    // After a listing: bring this page to the front, or repaint it.
    void ActivateAfterListing();
    // No rows: the list forgets their number and selection, the page their
    // items.
    void DeleteAllRows();
    // After DeleteAllRows: the list shows the rows the page holds now.
    void ShowRows();
    // OpenSelected in folder mode and in archive mode: open this row.
    void OpenSelectedItem(int row);
    void OpenSelectedEntry(int row);

public:
    // Deletes every row and resets the location: "閉じる(&C)".
    void CloseListing();

private:

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnDropFiles(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnContextMenu(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnListDoubleClick(NMHDR*);
    LRESULT OnListKeyDown(NMHDR*);
    LRESULT OnListBeginDrag(NMHDR*);
    LRESULT OnListGetDispInfo(NMHDR*);
    LRESULT OnListFindItem(NMHDR*);
    void OnOpenSelected(WORD, WORD, HWND);
    void OnSelectAll(WORD, WORD, HWND);
    // A command of the plugged-in tables, with the selection as it stands.
    LRESULT OnPluggedCommand(UINT, WPARAM, LPARAM, bool&);

    core::AppContext* m_context;
    tk::CListViewCtrl m_list;
    browser::ListRows m_rows;
    // The main window's icons, loaded at their sizes by the page.
    base::UniqueIcon m_bigIcon, m_smallIcon;
    // The DPI the columns and icons were made for.
    UINT m_dpi = 96;
    // Copies of nested archives, kept while the location or the previous
    // location is one of them; copies handed to the system, kept until the
    // page goes.
    browser::WorkCopies m_nestedArchiveCopies;
    browser::WorkCopies m_handedOnCopies;
    std::map<WORD, browser::PageCommand> m_commands;
    browser::PageCommandFn m_dragCommand = nullptr;
};
