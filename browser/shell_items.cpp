/*
 * Carries names between narrow text and the shell's identifier lists. Inward, a name is widened
 * and parsed by the desktop, and BindFolder goes on to bind the resulting list as a folder.
 * Outward, GetDisplayName asks a folder for a name and ReplyToAnsi fits the reply into the
 * caller's buffer. A parsed list passes to the caller's id.
 */
#include "shell_items.h"

#include <cstring>
#include <string_view>

#include "entry_text.h"
#include "mbcs.h"

namespace browser {

void ReplyToAnsi(STRRET& reply, const ITEMIDLIST* item, char* buffer, size_t size) {
    if (size == 0) return;
    buffer[0] = '\0';
    switch (reply.uType) {
    case STRRET_WSTR:
        // Converted whole, then cut, so a long name is cut between
        // characters rather than lost (a too-small buffer would make the
        // conversion fail).
        if (reply.pOleStr) CopyCellText(core::ToAnsi(reply.pOleStr), buffer, size);
        CoTaskMemFree(reply.pOleStr);
        reply.pOleStr = nullptr;
        break;
    case STRRET_CSTR:
        CopyCellText(core::FieldText(reply.cStr), buffer, size);
        break;
    case STRRET_OFFSET:
        // The text lies inside the identifier list; read no further than
        // the list's own bytes.
        if (item) {
            // In a 40-byte list, an offset of 36 leaves at most 4 bytes to scan, even without a
            // terminator; an offset of 40 leaves the buffer empty.
            UINT total = ILGetSize(item);
            if (reply.uOffset < total) {
                const char* text = reinterpret_cast<const char*>(item) + reply.uOffset;
                CopyCellText(std::string_view(text, strnlen(text, total - reply.uOffset)), buffer, size);
            }
        }
        break;
    default:
        break;
    }
}

bool GetDisplayName(IShellFolder* folder, const ITEMIDLIST* item, SHGDNF flags, char* buffer, size_t size) {
    STRRET reply = {};
    if (FAILED(folder->GetDisplayNameOf(item, flags, &reply))) return false;
    ReplyToAnsi(reply, item, buffer, size);
    return true;
}

bool ParseWithDesktop(IShellFolder* desktop, HWND owner, const char* name, UniqueItemIdList& id,
                      SFGAOF* attributes) {
    std::wstring wide = core::ToWide(name);
    // A name that widens to nothing failed to convert; going on would parse an empty name in its
    // place.
    if (wide.empty() && name[0] != '\0') return false;
    ULONG eaten = 0;
    ITEMIDLIST* parsed = nullptr;
    if (FAILED(desktop->ParseDisplayName(owner, nullptr, wide.data(), &eaten, &parsed, attributes))) {
        id.reset();
        return false;
    }
    id.reset(parsed);
    return parsed != nullptr;
}

bool BindFolder(IShellFolder* desktop, HWND owner, const char* path, UniqueItemIdList& id,
                base::ComPtr<IShellFolder>& folder) {
    // If only the binding fails, id still holds the parsed list.
    return ParseWithDesktop(desktop, owner, path, id) &&
           SUCCEEDED(desktop->BindToObject(id.get(), nullptr, IID_IShellFolder, folder.put_void()));
}

}  // namespace browser
