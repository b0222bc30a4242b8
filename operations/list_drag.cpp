#include "list_drag.h"

#include <string>
#include <vector>

#include "data_source.h"
#include "file_list_block.h"
#include "list_drop_source.h"
#include "window.h"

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

// The selected rows of a folder listing as the files they are (the
// selection's full paths). Rows that are no files of the file system (the
// computer folder's items) give no drag.
bool SelectedFiles(const core::Selection& selection, std::vector<std::string>& paths) {
    if (selection.paths.empty()) return false;
    for (const std::string& path : selection.paths) {
        if (path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
        paths.push_back(path);
    }
    return true;
}

void DragFolderRows(const core::Selection& selection) {
    std::vector<std::string> paths;
    if (!SelectedFiles(selection, paths)) return;
    HGLOBAL block = browser::BuildFileList(paths);
    if (!block) return;
    Dovra::CDataSource source;
    if (FAILED(source.StoreGlobal(CF_HDROP, block))) return;
    source.StartDrag(DROPEFFECT_COPY);
}

void DragArchiveEntries(core::AppContext& context, const core::Selection& selection, HWND page) {
    if (selection.indices.empty()) return;
    CListDropSource source(&context, selection.indices);
    if (FAILED(source.OfferDelayed(CF_HDROP))) return;
    NoDroppedFiles noDrops(page);
    source.StartDrag(DROPEFFECT_COPY);
}

}  // namespace

void DragSelectedRows(core::AppContext& context, const core::Selection& selection, HWND page) {
    if (selection.archiveView) {
        DragArchiveEntries(context, selection, page);
    } else {
        DragFolderRows(selection);
    }
}

}  // namespace operations
