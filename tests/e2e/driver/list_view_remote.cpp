/*
 * Works a list view of another process through one block of that process's memory. The constructor
 * opens the process and allocates the block. A call that passes a record writes it at the block's
 * start, sends the message with the block's remote address and reads the answer back from the
 * block. These calls share the block and overwrite it even though they are const, so two of them
 * on one object must not overlap. Counts and item states travel in the messages themselves and use
 * no block.
 */
#include "list_view_remote.h"

#include <commctrl.h>

namespace e2e {

namespace {
// Messages to the list: long enough for a list of thousands of rows.
constexpr DWORD kAnswerTimeout = 10000;

// Gives -1 when the list hangs or does not answer in time. Zero can be a real answer, so callers
// that must tell the two apart test for a negative result.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerTimeout, &answer)) return -1;
    return static_cast<LRESULT>(answer);
}
}  // namespace

RemoteListView::RemoteListView(HWND list) : list_(list) {
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    process_.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    if (process_)
        block_ = VirtualAllocEx(process_.get(), nullptr, kBlockSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteListView::~RemoteListView() {
    // The destructor's body runs before the members are destroyed, so the process handle is still
    // open for this call.
    if (block_) VirtualFreeEx(process_.get(), block_, 0, MEM_RELEASE);
}

bool RemoteListView::Write(const void* data, SIZE_T size, SIZE_T offset) const {
    SIZE_T written = 0;
    return block_ && WriteProcessMemory(process_.get(), Remote(offset), data, size, &written) && written == size;
}

bool RemoteListView::Read(void* data, SIZE_T size, SIZE_T offset) const {
    SIZE_T read = 0;
    return block_ && ReadProcessMemory(process_.get(), Remote(offset), data, size, &read) && read == size;
}

std::string RemoteListView::ReadText() const {
    char text[kTextSize] = {};
    SIZE_T read = 0;
    // One byte less than the zeroed buffer is read, so the last byte stays NUL and the text ends
    // within 1023 characters whatever the block holds.
    if (!ReadProcessMemory(process_.get(), Remote(kTextOffset), text, sizeof text - 1, &read)) return {};
    return text;
}

int RemoteListView::ColumnCount() const {
    HWND header = reinterpret_cast<HWND>(Send(list_, LVM_GETHEADER, 0, 0));
    // A list without a header gives null and an unanswered message gives -1 cast to a handle; both
    // count as no columns.
    if (!header || header == reinterpret_cast<HWND>(-1)) return 0;
    LRESULT count = Send(header, HDM_GETITEMCOUNT, 0, 0);
    return count < 0 ? 0 : static_cast<int>(count);
}

std::vector<std::string> RemoteListView::ColumnHeadings() const {
    std::vector<std::string> headings;
    const int count = ColumnCount();
    for (int column = 0; column < count; ++column) {
        // An empty text first, so that a failed call reads as "".
        const char nothing = '\0';
        LVCOLUMNA record{};
        record.mask = LVCF_TEXT;
        record.pszText = Remote(kTextOffset);
        record.cchTextMax = static_cast<int>(kTextSize);
        // Text and record are written afresh for each column, since the previous answer went into
        // the same block. The first failure ends the loop, so the result can be shorter than
        // ColumnCount.
        if (!Write(&nothing, 1, kTextOffset) || !Write(&record, sizeof record)) break;
        if (!Send(list_, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(Remote(0)))) break;
        headings.push_back(ReadText());
    }
    return headings;
}

int RemoteListView::RowCount() const { return static_cast<int>(Send(list_, LVM_GETITEMCOUNT, 0, 0)); }

std::string RemoteListView::CellText(int row, int column) const {
    const char nothing = '\0';
    LVITEMA record{};
    record.iSubItem = column;
    record.pszText = Remote(kTextOffset);
    record.cchTextMax = static_cast<int>(kTextSize);
    if (!Write(&nothing, 1, kTextOffset) || !Write(&record, sizeof record)) return {};
    // The answer is the text's length, so 0 is an empty cell and only a negative one is a failure.
    if (Send(list_, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(Remote(0))) < 0) return {};
    return ReadText();
}

std::vector<std::string> RemoteListView::Row(int row) const {
    std::vector<std::string> cells;
    const int count = ColumnCount();
    for (int column = 0; column < count; ++column) cells.push_back(CellText(row, column));
    return cells;
}

UINT RemoteListView::ItemState(int row, UINT mask) const {
    // The state needs no record: the mask travels in lParam.
    const LRESULT state = Send(list_, LVM_GETITEMSTATE, row, mask);
    // Tested before masking: -1 has all bits set and would otherwise read as every state asked
    // for.
    return state == -1 ? 0 : static_cast<UINT>(state) & mask;
}

std::vector<int> RemoteListView::SelectedRows() const {
    std::vector<int> rows;
    // An unanswered count is -1, which skips the loop and gives an empty list.
    const int count = RowCount();
    for (int row = 0; row < count; ++row)
        if (ItemState(row, LVIS_SELECTED) & LVIS_SELECTED) rows.push_back(row);
    return rows;
}

std::vector<std::vector<std::string>> RemoteListView::Rows() const {
    std::vector<std::vector<std::string>> rows;
    const int count = RowCount();
    for (int row = 0; row < count; ++row) rows.push_back(Row(row));
    return rows;
}

// Only the bits in `mask` change, so a `state` of 0 clears exactly those.
bool RemoteListView::SetState(int row, UINT state, UINT mask) const {
    LVITEMA record{};
    record.state = state;
    record.stateMask = mask;
    return Write(&record, sizeof record) && Send(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(Remote(0))) > 0;
}

bool RemoteListView::SelectOnly(int row) const {
    // Row -1 stands for every row: clear them all first.
    return SetState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED) &&
           SetState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED) &&
           Send(list_, LVM_ENSUREVISIBLE, row, FALSE) > 0;
}

bool RemoteListView::IsChecked(int row) const {
    // The check box is a state image whose index sits in bits 12 to 15: 1 (0x1000) is clear, 2
    // (0x2000) is ticked.
    return ItemState(row, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

bool RemoteListView::SetChecked(int row, bool checked) const {
    return SetState(row, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

RECT RemoteListView::RowRect(int row) const {
    // The list reads which part is asked for from the rectangle's left.
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    if (!Write(&rect, sizeof rect) || Send(list_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(Remote(0))) <= 0 ||
        !Read(&rect, sizeof rect))
        return RECT{};
    return rect;
}

}  // namespace e2e
