// What the folder listing and the opening of rows share when they talk to
// the shell: owned item identifier lists, and names going in and out as
// code page 932 text.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <cstddef>
#include <string>

#include "com_ptr.h"
#include "unique_handle.h"

namespace browser {

// Identifier lists come from the shell's allocator and go back to it.
struct ItemIdListTraits {
    using Handle = ITEMIDLIST*;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { ::CoTaskMemFree(h); }
};
using UniqueItemIdList = base::UniqueHandle<ItemIdListTraits>;

// The attributes that tell a folder to list from a file. An archive file (a
// .zip, a .cab) is a folder to the shell on Windows, but it is a stream too:
// such an item is a file, for the plug-ins to read.
constexpr SFGAOF kFolderKindAttributes = SFGAO_FOLDER | SFGAO_STREAM;
inline bool IsListableFolder(SFGAOF attributes) {
    return (attributes & SFGAO_FOLDER) && !(attributes & SFGAO_STREAM);
}

// A name the shell returned, in any of its three forms (a UTF-16 string,
// which is freed here; an offset into item; an ANSI string), as ANSI text
// of at most size - 1 bytes, cut between characters. item is the
// identifier list the name was asked for.
void ReplyToAnsi(STRRET& reply, const ITEMIDLIST* item, char* buffer, size_t size);

// folder->GetDisplayNameOf(item, flags) as ANSI text; false on failure.
bool GetDisplayName(IShellFolder* folder, const ITEMIDLIST* item, SHGDNF flags, char* buffer, size_t size);

// Parses name with the desktop. attributes (may be null) asks for the item's
// attributes and receives them.
bool ParseWithDesktop(IShellFolder* desktop, HWND owner, const char* name, UniqueItemIdList& id,
                      SFGAOF* attributes = nullptr);

// Parses path with the desktop and binds it as a folder; false on failure.
// id receives the folder's absolute identifier list.
bool BindFolder(IShellFolder* desktop, HWND owner, const char* path, UniqueItemIdList& id,
                base::ComPtr<IShellFolder>& folder);

}  // namespace browser
