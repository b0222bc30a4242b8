// The data source of a drag of archive entries out of the list page. It
// offers the standard file list without data; only when a receiver asks
// for it are the selected entries extracted (DragFiles), and the list names
// those files. Every later request of the drag names the same files
// again. The files go when the source goes, at the end of the drag, so a
// receiver has to copy them before its drop handling returns.
#pragma once

#include <windows.h>

#include <vector>

#include "app_context.h"
#include "data_source.h"
#include "drag_files.h"

namespace operations {

class CListDropSource : public Dovra::CDataSource {
public:
    // entries: the selected records, as indices in the context's entry
    // table, taken when the drag begins. The context is not owned.
    CListDropSource(core::AppContext* context, std::vector<size_t> entries)
        : m_context(context), m_entries(std::move(entries)), m_files(context->WorkFolder()) {}

    // CF_HDROP only: the file list of the extracted entries, extracting
    // them at the first request (and again while none could be).
    bool RenderGlobal(const FORMATETC& format, HGLOBAL& out) override;

    const DragFiles& Files() const { return m_files; }

private:
    // False when there is no plug-in for the archive or no entry table.
    bool ExtractSelected();

    core::AppContext* m_context;
    std::vector<size_t> m_entries;
    DragFiles m_files;
};

}  // namespace operations
