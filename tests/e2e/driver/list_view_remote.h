// Reading a list view that lives in another process.
//
// The list view messages carry pointers (an LVITEMA, an LVCOLUMNA and the
// text buffers they point at), and the system passes them to the other
// process unchanged: the list view would read and write at those addresses
// in its own address space. So the records and their buffers are built in
// a block of the other process's memory (VirtualAllocEx), written there
// (WriteProcessMemory), the message is sent with the block's address, and
// the answer is read back (ReadProcessMemory). Both processes are 32-bit,
// so the records have the same layout on both sides.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "unique_handle.h"

namespace e2e {

class RemoteListView {
public:
    // Opens the process that owns `list` for this reading.
    explicit RemoteListView(HWND list);
    ~RemoteListView();
    RemoteListView(const RemoteListView&) = delete;
    RemoteListView& operator=(const RemoteListView&) = delete;

    // False when the list's process could not be opened or given the block.
    bool IsUsable() const { return block_ != nullptr; }

    int ColumnCount() const;  // the header's item count
    std::vector<std::string> ColumnHeadings() const;
    int RowCount() const;  // -1 when the list did not answer
    std::string CellText(int row, int column) const;
    std::vector<std::string> Row(int row) const;
    UINT ItemState(int row, UINT mask) const;
    std::vector<int> SelectedRows() const;
    // Every row's cells, row by row.
    std::vector<std::vector<std::string>> Rows() const;

    // Makes `row` the one selected and focused row, as a click on it would,
    // and scrolls it into view.
    bool SelectOnly(int row) const;
    // A list with check boxes: whether the row's box is ticked; ticks or
    // clears it as a click on the box would (the list tells its owner).
    bool IsChecked(int row) const;
    bool SetChecked(int row, bool checked) const;
    // The row's rectangle in the list's client coordinates (the bounds of
    // the whole row); an empty one when the list did not answer.
    RECT RowRect(int row) const;

private:
    // One block in the other process: the record first, the text after it.
    static constexpr SIZE_T kTextOffset = 256;
    static constexpr SIZE_T kTextSize = 1024;
    static constexpr SIZE_T kBlockSize = kTextOffset + kTextSize;

    bool Write(const void* data, SIZE_T size, SIZE_T offset = 0) const;
    bool Read(void* data, SIZE_T size, SIZE_T offset = 0) const;
    std::string ReadText() const;
    bool SetState(int row, UINT state, UINT mask) const;
    char* Remote(SIZE_T offset) const { return static_cast<char*>(block_) + offset; }

    HWND list_;
    base::UniqueKernelHandle process_;
    void* block_ = nullptr;
};

}  // namespace e2e
