// The list page's selection as an operation takes it.
#include "selected_rows.h"

#include "shown_folder.h"

namespace operations {

// Copies the selection into values that outlast the list. In archive view a row's item data is the
// entry index itself; in folder view it is a pointer to an identifier list, turned into a path
// through ShownFolder.
SelectedRows TakeSelectedRows(CPropList& page) {
    SelectedRows selection;
    selection.archiveView = page.IsArchiveMode();
    std::vector<LPARAM> rows = page.SelectedItemData();
    if (selection.archiveView) {
        for (LPARAM row : rows) selection.indices.push_back(static_cast<size_t>(row));
        return selection;
    }
    if (rows.empty()) return selection;
    ShownFolder folder;
    // Without the folder no row can be resolved, so the selection comes back empty.
    if (!folder.Bind(page.m_hWnd, page.Context()->CurrentPath())) return selection;
    for (LPARAM row : rows) {
        std::string path;
        if (folder.FullPath(reinterpret_cast<const ITEMIDLIST*>(row), path)) selection.paths.push_back(path);
    }
    return selection;
}

}  // namespace operations
