// The folder that the list page shows, as a shell folder object, and the
// full file-system paths of its rows (whose item data are identifier lists
// relative to it). For the operations on a folder listing's selected rows.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "com_ptr.h"

namespace browser {

class ShownFolder {
public:
    // Asks the desktop to parse path (owner: the list page) and binds the
    // result as a folder. False when either fails.
    bool Bind(HWND owner, const char* path);
    // The parsing name of a row's item within the folder: its full path.
    bool FullPath(const ITEMIDLIST* item, std::string& path) const;

private:
    base::ComPtr<IShellFolder> folder_;
};

}  // namespace browser
