// "展開(&E)" of the list page as a progress operation: the selected
// entries of the open archive, or the selected archive files of a folder
// listing. mode is the GetFile flag word (susie::kOutputMemory for the
// command itself; the test bench's four GetFile commands use the others).
//
//   CPropList::CExtractFileProgress(&page, susie::kOutputMemory).Execute();
#pragma once

#include "entry_writer.h"
#include "progress_operation.h"
#include "prop_list.h"
#include "selected_rows.h"

class CPropList::CExtractFileProgress : public CProgressOperation {
public:
    // User-interface thread: takes the selection as it stands (row order),
    // and in folder view the selected items' full paths.
    // diagnostics: the test bench's GetFile commands', or none.
    CExtractFileProgress(CPropList* owner, unsigned mode, const operations::EntryDiagnostics* diagnostics = nullptr);

    // Whether there is anything to do: a selected row (whose full path
    // could be had, in folder view).
    bool HasWork() const { return !m_rows.Empty(); }

protected:
    void Run() override;

    CPropList* m_owner;
    unsigned m_mode;

private:
    const operations::EntryDiagnostics* m_diagnostics;
    operations::SelectedRows m_rows;
};
