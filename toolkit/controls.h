// Typed views of the common and standard controls: a CWindow whose members
// wrap the control's messages, one line each. Like CWindow they own nothing.
// Bind one to a dialog's child with `m_list = GetDlgItem(1001);`.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "window.h"

namespace tk {

class CHeaderCtrl : public CWindow {
public:
    CHeaderCtrl(HWND hwnd = nullptr) : CWindow(hwnd) {}
    CHeaderCtrl& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }
    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
};

// The list view, used in report view. Item data (lParam) is the program's
// own value per row; the control never looks at it.
class CListViewCtrl : public CWindow {
public:
    CListViewCtrl(HWND hwnd = nullptr) : CWindow(hwnd) {}
    CListViewCtrl& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }

    // format: LVCFMT_LEFT or LVCFMT_RIGHT; width in pixels. Returns the new
    // column's index or -1.
    int InsertColumn(int index, const char* heading, int format, int width) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
        column.fmt = format;
        column.cx = width;
        column.pszText = const_cast<char*>(heading);
        column.iSubItem = index;
        return static_cast<int>(
            SendMessage(LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column)));
    }

    int GetColumnWidth(int index) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, index)); }
    bool SetColumnWidth(int index, int width) {
        return SendMessage(LVM_SETCOLUMNWIDTH, index, MAKELPARAM(width, 0)) != 0;
    }

    // A row with its text, image (index in the small image list, -1 for
    // none), item data and state bits under stateMask (e.g. an overlay
    // INDEXTOOVERLAYMASK(2) under LVIS_OVERLAYMASK, or LVIS_CUT). Returns
    // the row's index or -1.
    int InsertItem(int index, const char* text, int image = -1, LPARAM param = 0,
                   UINT state = 0, UINT stateMask = 0) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | (stateMask ? LVIF_STATE : 0);
        item.iItem = index;
        item.pszText = const_cast<char*>(text);
        item.iImage = image;
        item.lParam = param;
        item.state = state;
        item.stateMask = stateMask;
        return InsertItem(item);
    }
    int InsertItem(const LVITEMA& item) {
        return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    }
    bool DeleteItem(int index) { return SendMessage(LVM_DELETEITEM, index) != FALSE; }
    // Every row gets LVN_DELETEITEM first, so rows that own something
    // release it there.
    bool DeleteAllItems() { return SendMessage(LVM_DELETEALLITEMS) != FALSE; }

    bool SetItemText(int index, int subItem, const char* text) {
        LVITEMA item = {};
        item.iSubItem = subItem;
        item.pszText = const_cast<char*>(text);
        return SendMessage(LVM_SETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item)) != FALSE;
    }
    std::string GetItemText(int index, int subItem) const;

    LPARAM GetItemData(int index) const {
        LVITEMA item = {};
        item.mask = LVIF_PARAM;
        item.iItem = index;
        return SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : 0;
    }
    bool SetItemData(int index, LPARAM data) {
        LVITEMA item = {};
        item.mask = LVIF_PARAM;
        item.iItem = index;
        item.lParam = data;
        return SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != FALSE;
    }

    // index -1 sets the state of every row.
    bool SetItemState(int index, UINT state, UINT mask) {
        LVITEMA item = {};
        item.state = state;
        item.stateMask = mask;
        return SendMessage(LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item)) != FALSE;
    }
    UINT GetItemState(int index, UINT mask) const {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, index, mask));
    }

    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    int GetSelectedCount() const { return static_cast<int>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // The next row after `start` (-1: from the first row) with the LVNI_
    // flags, searched in index order; -1 when there is none.
    int GetNextItem(int start, UINT flags) const {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, start, MAKELPARAM(flags, 0)));
    }
    // The first selected row in index order (not the focused one), or -1.
    int GetFirstSelected() const { return GetNextItem(-1, LVNI_SELECTED); }

    // Reserves room for `count` rows before a long insertion.
    void SetItemCount(int count) { SendMessage(LVM_SETITEMCOUNT, count); }

    // A virtual list (LVS_OWNERDATA) holds no rows: it shows `count` rows
    // and asks its parent for what it draws (LVN_GETDISPINFO). flags:
    // LVSICF_ bits.
    void SetVirtualItemCount(int count, DWORD flags = 0) { SendMessage(LVM_SETITEMCOUNT, count, flags); }
    // The state bits that the parent keeps and gives when asked, e.g.
    // LVIS_OVERLAYMASK | LVIS_CUT.
    void SetCallbackMask(UINT mask) { SendMessage(LVM_SETCALLBACKMASK, mask); }

    // mask 0 replaces all extended styles by `styles`.
    DWORD SetExtendedListViewStyle(DWORD styles, DWORD mask = 0) {
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, mask, styles));
    }
    // type: LVSIL_SMALL or LVSIL_NORMAL. With LVS_SHAREIMAGELISTS the list
    // never destroys the image list it is given.
    HIMAGELIST SetImageList(HIMAGELIST list, int type) {
        return reinterpret_cast<HIMAGELIST>(
            SendMessage(LVM_SETIMAGELIST, type, reinterpret_cast<LPARAM>(list)));
    }

    // Sorts the rows by compare(dataA, dataB) -> int (negative, 0,
    // positive), given the rows' item data. An exception from compare counts
    // as "equal": it never unwinds through the control.
    template <typename Compare>
    bool SortItems(Compare& compare) {
        return SendMessage(LVM_SORTITEMS, reinterpret_cast<WPARAM>(&compare),
                           reinterpret_cast<LPARAM>(&CompareThunk<Compare>)) != FALSE;
    }

    CHeaderCtrl GetHeader() const { return reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)); }

private:
    template <typename Compare>
    static int CALLBACK CompareThunk(LPARAM a, LPARAM b, LPARAM context) noexcept {
        try {
            return (*reinterpret_cast<Compare*>(context))(a, b);
        } catch (...) {
            return 0;
        }
    }
};

class CListBox : public CWindow {
public:
    CListBox(HWND hwnd = nullptr) : CWindow(hwnd) {}
    CListBox& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }
    // Both return the position the string landed at, or LB_ERR/LB_ERRSPACE.
    int AddString(const char* text) {
        return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    int InsertString(int index, const char* text) {
        return static_cast<int>(
            SendMessage(LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text)));
    }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, index)); }
    LPARAM GetItemData(int index) const { return SendMessage(LB_GETITEMDATA, index); }
    bool SetItemData(int index, LPARAM data) {
        return SendMessage(LB_SETITEMDATA, index, data) != LB_ERR;
    }
    std::string GetText(int index) const;
};

class CButton : public CWindow {
public:
    CButton(HWND hwnd = nullptr) : CWindow(hwnd) {}
    CButton& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }
    // BST_CHECKED, BST_UNCHECKED or BST_INDETERMINATE.
    UINT GetCheck() const { return static_cast<UINT>(SendMessage(BM_GETCHECK)); }
    void SetCheck(UINT state) { SendMessage(BM_SETCHECK, state); }
};

class CEdit : public CWindow {
public:
    CEdit(HWND hwnd = nullptr) : CWindow(hwnd) {}
    CEdit& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }
    // Selects characters start to end; (0, -1) selects everything.
    void SetSel(int start, int end) { SendMessage(EM_SETSEL, start, end); }
    void SetLimitText(UINT limit) { SendMessage(EM_SETLIMITTEXT, limit); }
};

class CStatic : public CWindow {
public:
    CStatic(HWND hwnd = nullptr) : CWindow(hwnd) {}
    CStatic& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }
};

class CProgressBarCtrl : public CWindow {
public:
    CProgressBarCtrl(HWND hwnd = nullptr) : CWindow(hwnd) {}
    CProgressBarCtrl& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }
    void SetRange32(int low, int high) { SendMessage(PBM_SETRANGE32, low, high); }
    int GetRangeUpper() const { return static_cast<int>(SendMessage(PBM_GETRANGE, FALSE)); }
    int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, step)); }
    // Advances by the step; past the upper bound the bar starts again from
    // the lower one. Returns the previous position.
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, pos)); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};

class CTabCtrl : public CWindow {
public:
    CTabCtrl(HWND hwnd = nullptr) : CWindow(hwnd) {}
    CTabCtrl& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }
    int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
};

}  // namespace tk
