#include "list_drag.h"

#include <string>
#include <vector>

#include "data_source.h"
#include "file_list_block.h"
#include "list_drop_source.h"
#include "shown_folder.h"

namespace operations {
namespace {

// Takes WS_EX_ACCEPTFILES from a window while it lives, and gives the
// window back the extended style it had.
class NoDroppedFiles {
public:
    explicit NoDroppedFiles(tk::CWindow window) : window_(window), style_(window.GetExStyle()) {
        window_.ModifyStyleEx(WS_EX_ACCEPTFILES, 0);
    }
    ~NoDroppedFiles() { SetWindowLongA(window_, GWL_EXSTYLE, static_cast<LONG>(style_)); }
    NoDroppedFiles(const NoDroppedFiles&) = delete;
    NoDroppedFiles& operator=(const NoDroppedFiles&) = delete;

private:
    tk::CWindow window_;
    DWORD style_;
};

// The selected rows of a folder listing as the files they are: each row's
// full path from its identifier list, not the text it shows (which may
// lack the extension, or name a drive by its label). Rows that are no
// files of the file system (the computer folder's items) give no drag.
bool SelectedFiles(CPropList& page, std::vector<std::string>& paths) {
    std::vector<LPARAM> items = page.SelectedItemData();
    if (items.empty()) return false;
    ShownFolder folder;
    if (!folder.Bind(page, page.Context()->CurrentPath())) return false;
    for (LPARAM item : items) {
        std::string path;
        if (!item || !folder.FullPath(reinterpret_cast<const ITEMIDLIST*>(item), path) ||
            GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            return false;
        }
        paths.push_back(std::move(path));
    }
    return true;
}

void DragFolderRows(CPropList& page) {
    std::vector<std::string> paths;
    if (!SelectedFiles(page, paths)) return;
    HGLOBAL block = browser::BuildFileList(paths);
    if (!block) return;
    Dovra::CDataSource source;
    if (FAILED(source.StoreGlobal(CF_HDROP, block))) return;
    source.StartDrag(DROPEFFECT_COPY);
}

void DragArchiveEntries(CPropList& page) {
    std::vector<size_t> entries;
    for (LPARAM row : page.SelectedItemData()) entries.push_back(static_cast<size_t>(row));
    if (entries.empty()) return;
    CListDropSource source(page.Context(), std::move(entries));
    if (FAILED(source.OfferDelayed(CF_HDROP))) return;
    NoDroppedFiles noDrops(page);
    source.StartDrag(DROPEFFECT_COPY);
}

}  // namespace

void DragSelectedRows(CPropList& page) {
    if (page.IsArchiveMode()) {
        DragArchiveEntries(page);
    } else {
        DragFolderRows(page);
    }
}

}  // namespace operations
