// The shown folder as a shell folder, and its rows' full paths.
#include "shown_folder.h"

#include "shell_items.h"

namespace browser {

bool ShownFolder::Bind(HWND owner, const char* path) {
    base::ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.put()))) return false;
    UniqueItemIdList id;
    return BindFolder(desktop.get(), owner, path, id, folder_);
}

bool ShownFolder::FullPath(const ITEMIDLIST* item, std::string& path) const {
    char buffer[520];
    if (!folder_ || !GetDisplayName(folder_.get(), item, SHGDN_FORPARSING, buffer, sizeof buffer))
        return false;
    path = buffer;
    return true;
}

}  // namespace browser
