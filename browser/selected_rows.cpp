// The list page's selected rows as a command takes them: in folder view
// each row's full path from its identifier list, not the text it shows
// (which may lack the extension, or name a drive by its label).
#include "prop_list.h"

#include "shown_folder.h"

core::Selection CPropList::TakeSelection(browser::RowsTaken rows) const {
    core::Selection selection;
    selection.archiveView = IsArchiveMode();
    selection.location = m_context->CurrentPath();
    selection.sourceFile = m_context->SourceFile();
    const std::vector<LPARAM> items = SelectedItemData(rows);
    if (selection.archiveView) {
        for (LPARAM item : items) selection.indices.push_back(static_cast<size_t>(item));
        return selection;
    }
    if (items.empty()) return selection;
    browser::ShownFolder folder;
    const bool bound = folder.Bind(m_hWnd, selection.location.c_str());
    for (LPARAM item : items) {
        std::string path;
        if (bound && item) folder.FullPath(reinterpret_cast<const ITEMIDLIST*>(item), path);
        selection.paths.push_back(std::move(path));
    }
    return selection;
}
