#include "list_drop_source.h"

#include "archive_readers.h"
#include "entry_table.h"
#include "file_list_block.h"
#include "plugin_selection.h"
#include "shown_folder.h"
#include "wait_cursor.h"

namespace operations {

bool CListDropSource::RenderGlobal(const FORMATETC& format, HGLOBAL& out) {
    if (format.cfFormat != CF_HDROP) return false;
    if (m_files.Paths().empty() && !ExtractSelected()) return false;
    out = browser::BuildFileList(m_files.Paths());
    return out != nullptr;
}

bool CListDropSource::ExtractSelected() {
    // The receiver's request is answered on this thread, inside the drag
    // loop, while the user holds the button over it.
    tk::CWaitCursor wait;
    const std::string archive = m_context->CurrentPath();
    core::PluginCandidates candidates = core::ListedArchivePlugins(*m_context, archive);
    core::PluginModule* plugin = candidates.Next();
    if (!plugin) return false;
    core::EntryTableView table(m_context->EntryTable());
    if (!table.IsValid()) return false;
    core::ArchiveReaders others(candidates, archive);
    ArchiveSource source;
    source.plugin = plugin;
    source.path = archive;
    source.mode = susie::kOutputMemory;
    source.others = &others;
    for (size_t index : m_entries) {
        const susie::FileEntryRecord* record = table.At(index);
        // An entry that cannot be had is left out of the list, silently.
        if (record) m_files.Write(source, *record);
    }
    return true;
}

}  // namespace operations
