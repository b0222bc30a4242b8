// The batch conversions as progress operations.
#include "batch_conversion_progress.h"

#include "batch_conversion.h"

// Passes the chosen path, the page's window as message owner, and this operation as the progress.
void CConvertArchiveProgress::Run() {
    operations::ConvertArchiveFile(*m_owner->Context(), m_path, m_owner->m_hWnd, *this);
}

void CConvertDirectoryProgress::Run() {
    operations::ConvertFolderTree(*m_owner->Context(), m_path, m_owner->m_hWnd, *this);
}
