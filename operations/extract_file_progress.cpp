// "展開(&E)" as a progress operation: the selection taken on the
// user-interface thread, the work on the worker.
#include "extract_file_progress.h"

#include "selected_extraction.h"
#include "shown_folder.h"

CPropList::CExtractFileProgress::CExtractFileProgress(CPropList* owner, unsigned mode)
    : m_owner(owner), m_mode(mode), m_archiveView(owner->IsArchiveMode()) {
    std::vector<LPARAM> rows = owner->SelectedItemData();
    if (m_archiveView) {
        for (LPARAM row : rows) m_indices.push_back(static_cast<size_t>(row));
        return;
    }
    if (rows.empty()) return;
    // The shell is asked here, on the thread that listed the folder; a row
    // whose path cannot be had is passed over.
    operations::ShownFolder folder;
    if (!folder.Bind(owner->m_hWnd, owner->Context()->CurrentPath())) return;
    for (LPARAM row : rows) {
        std::string path;
        if (folder.FullPath(reinterpret_cast<const ITEMIDLIST*>(row), path)) m_paths.push_back(path);
    }
}

void CPropList::CExtractFileProgress::Run() {
    core::AppContext& context = *m_owner->Context();
    if (m_archiveView) {
        operations::ExtractSelectedEntries(context, m_indices, m_mode, m_owner->m_hWnd, *this);
    } else {
        operations::ExtractSelectedFiles(context, m_paths, m_owner->m_hWnd, *this);
    }
}
