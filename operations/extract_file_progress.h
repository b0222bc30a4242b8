// "展開(&E)" of the list page as a progress operation: the selected
// entries of the open archive, or the selected archive files of a folder
// listing. mode is the GetFile flag word (susie::kOutputMemory for the
// command itself; the test bench's four GetFile commands use the others).
//
//   CPropList::CExtractFileProgress(&page, susie::kOutputMemory).Execute();
#pragma once

#include <string>
#include <vector>

#include "progress_operation.h"
#include "prop_list.h"

class CPropList::CExtractFileProgress : public CProgressOperation {
public:
    // User-interface thread: takes the selection as it stands (row order),
    // and in folder view the selected items' full paths.
    CExtractFileProgress(CPropList* owner, unsigned mode);

    // Whether there is anything to do: a selected row (whose full path
    // could be had, in folder view).
    bool HasWork() const { return !m_indices.empty() || !m_paths.empty(); }

protected:
    void Run() override;

    CPropList* m_owner;
    unsigned m_mode;

private:
    bool m_archiveView;
    std::vector<size_t> m_indices;     // archive view: records of the entry table
    std::vector<std::string> m_paths;  // folder view: full paths of the rows
};
