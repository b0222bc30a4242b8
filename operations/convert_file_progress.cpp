// "画像に変換(&C)" as a progress operation: the selection taken on the
// user-interface thread, the work on the worker.
#include "convert_file_progress.h"

#include "selected_conversion.h"

CPropList::CConvertFileProgress::CConvertFileProgress(CPropList* owner)
    : m_owner(owner), m_rows(operations::TakeSelectedRows(*owner)) {}

void CPropList::CConvertFileProgress::Run() {
    core::AppContext& context = *m_owner->Context();
    if (m_rows.archiveView) {
        operations::ConvertSelectedEntries(context, m_rows.indices, m_owner->m_hWnd, *this);
    } else {
        operations::ConvertSelectedFiles(context, m_rows.paths, m_owner->m_hWnd, *this);
    }
}
