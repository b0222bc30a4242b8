#include "folder_item_icons.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <cstring>
#include <cwchar>

#include "shell_items.h"

namespace browser {
namespace {

// Kinds whose files carry their own icon, whatever the registry says.
const wchar_t* const kOwnIconExtensions[] = {L".exe", L".lnk", L".ico", L".cur", L".ani", L".url", L".scr"};

bool HasClassesKey(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// The class an extension belongs to, by the default value of its key.
std::wstring ClassOf(const std::wstring& extension) {
    wchar_t name[256];
    DWORD size = sizeof name;
    if (RegGetValueW(HKEY_CLASSES_ROOT, extension.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, name, &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    return name;
}

// A folder that a desktop.ini may give an icon of its own (the system reads
// it only in read-only and system folders), or a junction to a shell
// folder.
bool FolderMayHaveItsOwnIcon(const WIN32_FIND_DATAW& found) {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM)) return true;
    return std::wcsncmp(PathFindExtensionW(found.cFileName), L".{", 2) == 0;
}

}  // namespace

ItemLook FolderItemIcons::AskShell(const ITEMIDLIST* item, bool iconOnly) {
    ++queries_;
    ItemLook look;
    UniqueItemIdList absolute(ILCombine(folderId_, item));
    if (!absolute) return look;
    SHFILEINFOA info = {};
    SHGetFileInfoA(reinterpret_cast<const char*>(absolute.get()), 0, &info, sizeof info,
                   SHGFI_SYSICONINDEX | (iconOnly ? 0 : SHGFI_TYPENAME) | SHGFI_PIDL | SHGFI_SMALLICON);
    look.icon = info.iIcon;
    look.typeName.assign(info.szTypeName, strnlen(info.szTypeName, sizeof info.szTypeName));
    return look;
}

bool FolderItemIcons::IconIsItsOwn(const std::wstring& extension) {
    if (extension.empty()) return false;
    auto known = ownIcon_.find(extension);
    if (known != ownIcon_.end()) return known->second;

    bool own = false;
    for (const wchar_t* listed : kOwnIconExtensions) own = own || _wcsicmp(extension.c_str(), listed) == 0;
    if (!own) {
        // The class's icon is "%1" (the file itself), or an icon handler
        // picks it file by file.
        wchar_t icon[MAX_PATH * 2];
        DWORD length = MAX_PATH * 2;
        own = SUCCEEDED(AssocQueryStringW(0, ASSOCSTR_DEFAULTICON, extension.c_str(), nullptr, icon, &length)) &&
              std::wcsstr(icon, L"%1") != nullptr;
        const std::wstring kind = ClassOf(extension);
        own = own || HasClassesKey(extension + L"\\shellex\\IconHandler") ||
              (!kind.empty() && HasClassesKey(kind + L"\\shellex\\IconHandler"));
    }
    ownIcon_.emplace(extension, own);
    return own;
}

const ItemLook& FolderItemIcons::Look(const ITEMIDLIST* item, const WIN32_FIND_DATAW* found, SFGAOF attributes) {
    if (!found) {
        last_ = AskShell(item);
        return last_;
    }
    if (found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (FolderMayHaveItsOwnIcon(*found) || (attributes & SFGAO_LINK)) {
            last_ = AskShell(item);
            return last_;
        }
        if (!haveFolderLook_) {
            folderLook_ = AskShell(item);
            haveFolderLook_ = true;
        }
        return folderLook_;
    }

    const std::wstring extension = PathFindExtensionW(found->cFileName);
    const bool ownIcon = (attributes & SFGAO_LINK) || IconIsItsOwn(extension);
    auto known = byExtension_.find(extension);
    if (known == byExtension_.end()) {
        last_ = AskShell(item);
        // A shortcut's icon is its target's: the type name holds for the
        // extension, the icon only where the extension's icons are each
        // file's own anyway.
        if (!(attributes & SFGAO_LINK) || IconIsItsOwn(extension)) byExtension_.emplace(extension, last_);
        return last_;
    }
    if (!ownIcon) return known->second;

    // The icon alone costs as much as the whole answer, but the type name
    // is the extension's.
    last_.icon = AskShell(item, true).icon;
    last_.typeName = known->second.typeName;
    return last_;
}

}  // namespace browser
