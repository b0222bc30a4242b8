#include "prop_list.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <array>
#include <string>

#include "dpi.h"
#include "entry_text.h"
#include "mbcs.h"
#include "registry_keys.h"

namespace {

struct Column {
    const char* heading;
    int format;
    int width;  // at 96 DPI
};
const std::array<Column, 9> kColumns = {{
    {"ファイル名", LVCFMT_LEFT, 260}, {"サイズ", LVCFMT_RIGHT, 86}, {"種類", LVCFMT_LEFT, 86},
    {"更新日時", LVCFMT_LEFT, 130},   {"格納サイズ", LVCFMT_RIGHT, 86}, {"パス", LVCFMT_LEFT, 260},
    {"圧縮タイプ", LVCFMT_LEFT, 65},  {"位置", LVCFMT_LEFT, 78},     {"CRC", LVCFMT_LEFT, 78},
}};

constexpr int kRecentFilesPosition = 7;
constexpr int kRecentFoldersPosition = 8;

// IImageList, which SHGetImageList gives and a HIMAGELIST is.
constexpr GUID kImageListInterface = {0x46eb5926, 0x582e, 0x4017, {0x9f, 0xdf, 0xe8, 0x99, 0x8d, 0xaa, 0x09, 0x50}};

// The system's image list of small icons for dpi: the shell keeps lists of
// a few sizes (the system DPI's small, large and extra large), all with the
// same indices. The one of the small icon size at dpi, or the largest
// smaller one: icons drawn at their own size, never cut or stretched.
HIMAGELIST SmallIconsForDpi(UINT dpi) {
    const int wanted = tk::SystemMetricForDpi(SM_CXSMICON, dpi);
    HIMAGELIST chosen = nullptr;
    int chosenSize = 0;
    for (int kind : {SHIL_SMALL, SHIL_LARGE, SHIL_EXTRALARGE}) {
        HIMAGELIST list = nullptr;
        int cx = 0, cy = 0;
        if (FAILED(SHGetImageList(kind, kImageListInterface, reinterpret_cast<void**>(&list))) || !list ||
            !ImageList_GetIconSize(list, &cx, &cy))
            continue;
        if (!chosen || (cx <= wanted && cx > chosenSize)) {
            chosen = list;
            chosenSize = cx;
        }
    }
    return chosen;
}

}  // namespace

tk::MessageMap<CPropList> CPropList::GetMessageMap() {
    using Row = tk::MessageRow<CPropList>;
    static const Row rows[] = {
        Row::Message(WM_INITDIALOG, &CPropList::OnInitDialog),
        Row::Message(WM_DESTROY, &CPropList::OnDestroy),
        Row::Message(WM_DROPFILES, &CPropList::OnDropFiles),
        Row::Message(WM_CONTEXTMENU, &CPropList::OnContextMenu),
        Row::Notify(IDC_LIST, NM_DBLCLK, &CPropList::OnListDoubleClick),
        Row::Notify(IDC_LIST, LVN_KEYDOWN, &CPropList::OnListKeyDown),
        Row::Notify(IDC_LIST, LVN_BEGINDRAG, &CPropList::OnListBeginDrag),
        Row::Notify(IDC_LIST, LVN_GETDISPINFOA, &CPropList::OnListGetDispInfo),
        Row::Notify(IDC_LIST, LVN_ODFINDITEMA, &CPropList::OnListFindItem),
        Row::Notify(IDC_LIST, LVN_ODFINDITEMW, &CPropList::OnListFindItem),
        Row::Command(ID_LIST_OPEN_SELECTED, &CPropList::OnOpenSelected),
        Row::Command(ID_EDIT_SELECT_ALL, &CPropList::OnSelectAll),
        // Last: whatever command the rows above do not name.
        Row::Message(WM_COMMAND, &CPropList::OnPluggedCommand),
    };
    return rows;
}

void CPropList::FormatSize(char* text, uint32_t low, uint32_t high) { browser::FormatSize(text, low, high); }

LRESULT CPropList::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    InitFrame();

    m_list = GetDlgItem(IDC_LIST);
    m_list.SetExtendedListViewStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, ~0u);
    // The overlay and the ghosted look of folder rows are the page's to
    // give, like everything else of a row but its selection and focus.
    m_list.SetCallbackMask(LVIS_OVERLAYMASK | LVIS_CUT);
    m_dpi = tk::WindowDpi(m_hWnd);
    InsertColumns();

    SetLocation(nullptr, nullptr);
    UseRowIcons();
    return TRUE;
}

void CPropList::UseRowIcons() {
    // The list shares the system's list (LVS_SHAREIMAGELISTS) and never
    // destroys it.
    if (HIMAGELIST images = SmallIconsForDpi(m_dpi)) m_list.SetImageList(images, LVSIL_SMALL);
}

void CPropList::FollowDpi(UINT dpi) {
    if (dpi == 0 || dpi == m_dpi || !m_list.IsWindow()) return;
    const int columns = static_cast<int>(kColumns.size());
    for (int i = 0; i < columns; ++i) {
        m_list.SetColumnWidth(i, MulDiv(m_list.GetColumnWidth(i), static_cast<int>(dpi), static_cast<int>(m_dpi)));
    }
    m_dpi = dpi;
    UseRowIcons();
    LoadFrameIcons();
}

// The page is the sheet's first and is initialised before the sheet is
// first shown, so it finishes the main window's frame.
void CPropList::InitFrame() {
    tk::CWindow main = Main();
    m_context->SetOwnerWindow(main);
    main.CenterWindow();
    main.ModifyStyleEx(WS_EX_CONTEXTHELP, 0);
    main.ModifyStyle(0, WS_MINIMIZEBOX);
    tk::CWindow(main.GetDlgItem(IDOK)).DestroyWindow();
    tk::CWindow(main.GetDlgItem(IDCANCEL)).DestroyWindow();

    m_dpi = tk::WindowDpi(main);
    LoadFrameIcons();

    HINSTANCE instance = GetModuleHandleA(nullptr);
    HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_MAINMENU));
    main.SetMenu(menu);
    HMENU fileMenu = GetSubMenu(menu, 0);
    m_context->RecentFiles().Bind(GetSubMenu(fileMenu, kRecentFilesPosition), 8);
    m_context->RecentFiles().ReadFromRegistry(TW_REG_APP_KEY);
    m_context->RecentFolders().Bind(GetSubMenu(fileMenu, kRecentFoldersPosition), 4);
    m_context->RecentFolders().ReadFromRegistry(TW_REG_APP_KEY);

    HMENU system = main.GetSystemMenu();
    InsertMenuA(system, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_MINIMIZE, "最小化(&N)");
    InsertMenuA(system, SC_CLOSE, MF_BYCOMMAND | MF_STRING | MF_GRAYED, SC_MAXIMIZE, "最大化(&X)");
    InsertMenuA(system, SC_CLOSE, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
}

void CPropList::LoadFrameIcons() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    auto load = [&](int metric) {
        const int size = tk::SystemMetricForDpi(metric, m_dpi);
        return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, size, size, 0));
    };
    // Icons loaded at a size of one's own are not shared: the page keeps
    // them and destroys them when it goes, after the window; the ones they
    // replace only once the window has let go of them.
    base::UniqueIcon big(load(SM_CXICON)), small(load(SM_CXSMICON));
    tk::CWindow main = Main();
    main.SetIcon(big.get(), true);
    main.SetIcon(small.get(), false);
    m_bigIcon = std::move(big);
    m_smallIcon = std::move(small);
}

LRESULT CPropList::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    // Before the context empties the work folder, which leaves folders
    // alone.
    m_nestedArchiveCopies.RemoveAll();
    m_handedOnCopies.RemoveAll();
    handled = false;
    return 0;
}

void CPropList::InsertColumns() {
    int index = 0;
    for (const Column& column : kColumns) {
        m_list.InsertColumn(index++, column.heading, column.format, tk::ScaleForDpi(column.width, m_dpi));
    }
}

void CPropList::SetLocation(const char* path, const char* shownName, const char* listedBy) {
    std::string title = TW_PRODUCT_NAME;
    if (path) {
        title += " - ";
        title += shownName ? shownName : core::GetFileNamePart(path);
        if (listedBy) title += std::string(" (") + listedBy + ")";
    }
    m_context->SetCurrentPath(path ? path : "");
    // A nested archive's copy that is neither shown nor where Backspace
    // goes is no longer needed.
    m_nestedArchiveCopies.RemoveAllBut({m_context->CurrentPath(), m_context->PreviousPath()});
    Main().SendMessage(PSM_SETTITLEA, 0, reinterpret_cast<LPARAM>(title.c_str()));
}

void CPropList::GoBack() {
    if (m_context->PreviousPath().empty()) return;
    std::string previous = m_context->PreviousPath();
    DWORD attributes = GetFileAttributesA(previous.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        OpenFolder(previous.c_str());
    } else {
        OpenArchive(previous.c_str(), 0, nullptr);
    }
}

void CPropList::ActivateAfterListing() {
    tk::CWindow tabs = reinterpret_cast<HWND>(Main().SendMessage(PSM_GETTABCONTROL));
    if (tabs.SendMessage(TCM_GETCURSEL) != 0) {
        Main().SendMessage(PSM_SETCURSEL, 0);
    } else {
        Invalidate(false);
    }
}

void CPropList::DeleteAllRows() {
    m_list.DeleteAllItems();
    m_rows.Clear();
}

void CPropList::ShowRows() { m_list.SetVirtualItemCount(m_rows.Count()); }

std::vector<LPARAM> CPropList::SelectedItemData(browser::RowsTaken rows) const {
    std::vector<LPARAM> data;
    if (rows == browser::RowsTaken::kNone) return data;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        data.push_back(m_rows.ItemData(row));
        if (rows == browser::RowsTaken::kFirst) break;
    }
    return data;
}

LRESULT CPropList::OnContextMenu(UINT, WPARAM, LPARAM lParam, bool&) {
    base::UniqueMenu menu(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_POPUP)));
    if (!menu) return 0;
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    TrackPopupMenu(GetSubMenu(menu.get(), 0), 0, x, y, 0, m_hWnd, nullptr);
    return 0;
}

LRESULT CPropList::OnListDoubleClick(NMHDR*) {
    OpenSelected();
    return 0;
}

LRESULT CPropList::OnListKeyDown(NMHDR* header) {
    if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_BACK) GoBack();
    return 0;
}

LRESULT CPropList::OnListGetDispInfo(NMHDR* header) {
    m_rows.Describe(reinterpret_cast<NMLVDISPINFOA*>(header)->item);
    return 0;
}

LRESULT CPropList::OnListFindItem(NMHDR* header) {
    // Typing the start of a name in the list. Wine's list sends the wide
    // form even to a page that takes the ANSI one; both carry the text at
    // the same place.
    auto* find = reinterpret_cast<NMLVFINDITEMA*>(header);
    const LVFINDINFOA& info = find->lvfi;
    if (!(info.flags & (LVFI_STRING | LVFI_PARTIAL)) || !info.psz) return -1;
    std::string text;
    if (header->code == LVN_ODFINDITEMW) {
        char ansi[520];
        if (!WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(info.psz), -1, ansi, sizeof ansi,
                                 nullptr, nullptr))
            return -1;
        text = ansi;
    } else {
        text = info.psz;
    }
    return m_rows.Find(text.c_str(), find->iStart, (info.flags & LVFI_PARTIAL) != 0, (info.flags & LVFI_WRAP) != 0);
}

LRESULT CPropList::OnListBeginDrag(NMHDR*) {
    if (m_dragCommand) m_dragCommand(*m_context, TakeSelection(), m_hWnd);
    return 0;
}

void CPropList::AddCommands(std::span<const browser::PageCommand> commands) {
    for (const browser::PageCommand& command : commands) m_commands[command.id] = command;
}

LRESULT CPropList::OnPluggedCommand(UINT, WPARAM wParam, LPARAM, bool& handled) {
    auto command = m_commands.find(LOWORD(wParam));
    if (command == m_commands.end()) {
        handled = false;
        return 0;
    }
    command->second.run(*m_context, TakeSelection(command->second.rows), m_hWnd);
    return 0;
}

void CPropList::OnOpenSelected(WORD, WORD, HWND) { OpenSelected(); }

void CPropList::OnSelectAll(WORD, WORD, HWND) {
    // Row -1 is every row, in one message however many there are.
    m_list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
}

void CPropList::CloseListing() {
    DeleteAllRows();
    SetLocation(nullptr, nullptr);
    m_context->ReleaseEntryTable();
}
