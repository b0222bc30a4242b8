// The icon and type name of a folder row, as the shell gives them, for the
// rows of one listing.
//
// Asking the shell for one item (SHGetFileInfo on its identifier list)
// costs milliseconds a row under Wine, the more the more files the folder
// holds. A file's icon and type name follow from its extension, and a
// folder's are those of every folder, except where the icon is the item's
// own: programs, shortcuts, icons, cursors, screen savers and Internet
// shortcuts, any extension whose class names the file itself as its icon
// or has an icon handler, and folders that may carry an icon of their own
// (read-only or system folders, which a desktop.ini may dress, and
// junctions to shell folders, named "name.{class id}"). So one listing asks
// the shell once for each extension, as written (the type name of an
// unregistered extension keeps its letter case), and once for folders; an
// item whose icon is its own is asked for its icon one by one, and an item
// of no file-system kind (a drive: it has no find data) for everything.
//
// Cheaper questions give other answers: SHGFI_USEFILEATTRIBUTES gives an
// unregistered extension a leading dot in its type name under Wine (".7z
// file" for "7z file"), and SHMapPIDLToSystemImageListIndex gives a
// shortcut another icon than SHGetFileInfo does.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <unordered_map>

namespace browser {

struct ItemLook {
    int icon = 0;          // index in the system small-icon list
    std::string typeName;  // the shell's type name, empty when it gave none
};

class FolderItemIcons {
public:
    // The folder's absolute identifier list outlives this object.
    explicit FolderItemIcons(const ITEMIDLIST* folderId) : folderId_(folderId) {}

    // The icon and type name of item (relative to the folder). found: its
    // find data, or null when it has none; attributes: those the folder
    // gave for it, SFGAO_LINK at least asked. The reference is valid until
    // the next call.
    const ItemLook& Look(const ITEMIDLIST* item, const WIN32_FIND_DATAW* found, SFGAOF attributes);

    // How many times the shell was asked (for the tests and the benchmark).
    int ShellQueries() const { return queries_; }

private:
    ItemLook AskShell(const ITEMIDLIST* item, bool iconOnly = false);
    bool IconIsItsOwn(const std::wstring& extension);

    const ITEMIDLIST* folderId_;
    // By extension as written ("" for none), and for folders.
    std::unordered_map<std::wstring, ItemLook> byExtension_;
    std::unordered_map<std::wstring, bool> ownIcon_;
    ItemLook folderLook_;
    bool haveFolderLook_ = false;
    ItemLook last_;
    int queries_ = 0;
};

}  // namespace browser
