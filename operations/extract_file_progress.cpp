// "展開(&E)" as a progress operation: the selection taken on the
// user-interface thread, the work on the worker.
#include "extract_file_progress.h"

#include "selected_extraction.h"

CPropList::CExtractFileProgress::CExtractFileProgress(CPropList* owner, unsigned mode,
                                                      const operations::EntryDiagnostics* diagnostics)
    : m_owner(owner), m_mode(mode), m_diagnostics(diagnostics), m_rows(operations::TakeSelectedRows(*owner)) {}

void CPropList::CExtractFileProgress::Run() {
    core::AppContext& context = *m_owner->Context();
    if (m_rows.archiveView) {
        operations::ExtractSelectedEntries(context, m_rows.indices, m_mode, m_owner->m_hWnd, *this, m_diagnostics);
    } else {
        operations::ExtractSelectedFiles(context, m_rows.paths, m_owner->m_hWnd, *this);
    }
}
