// The shown folder as a shell folder, and its rows' full paths.
#include "shown_folder.h"

#include "shell_items.h"

namespace operations {

bool ShownFolder::Bind(HWND owner, const char* path) {
    base::ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.put()))) return false;
    browser::UniqueItemIdList id;
    return browser::BindFolder(desktop.get(), owner, path, id, folder_);
}

bool ShownFolder::FullPath(const ITEMIDLIST* item, std::string& path) const {
    char buffer[520];
    if (!folder_ || !browser::GetDisplayName(folder_.get(), item, SHGDN_FORPARSING, buffer, sizeof buffer))
        return false;
    path = buffer;
    return true;
}

}  // namespace operations
