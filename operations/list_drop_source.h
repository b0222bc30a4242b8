// The data source of a drag of archive entries out of the list page. It
// offers the standard file list without data; only when a receiver asks
// for it are the selected entries extracted (DragFiles), and the list names
// those files. Every later request of the drag names the same files
// again. The files go when the source goes, at the end of the drag, so a
// receiver has to copy them before its drop handling returns.
#pragma once

#include <windows.h>

#include "app_context.h"
#include "controls.h"
#include "data_source.h"
#include "drag_files.h"

namespace operations {

class CListDropSource : public Dovra::CDataSource {
public:
    // list: the page's list, whose selected rows' item data are indices in
    // the context's entry table. Neither is owned.
    CListDropSource(core::AppContext* context, tk::CListViewCtrl list)
        : m_context(context), m_list(list), m_files(context->WorkFolder()) {}

    // CF_HDROP only: the file list of the extracted entries, extracting
    // them at the first request (and again while none could be).
    bool RenderGlobal(const FORMATETC& format, HGLOBAL& out) override;

    const DragFiles& Files() const { return m_files; }

private:
    // False when there is no plug-in for the archive or no entry table.
    bool ExtractSelected();

    core::AppContext* m_context;
    tk::CListViewCtrl m_list;
    DragFiles m_files;
};

}  // namespace operations
