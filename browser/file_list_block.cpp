/*
 * Packs paths into one global block in two passes: the first adds up the bytes, the second writes
 * header and names under a lock that ends before the handle goes to the caller.
 */
#include "file_list_block.h"

#include <shlobj.h>

#include <cstring>

#include "unique_handle.h"

namespace browser {

HGLOBAL BuildFileList(const std::vector<std::string>& paths) {
    // The extra 1 is the list's closing zero byte: "a" and "bc" need sizeof(DROPFILES) + 1 + 2 +
    // 3.
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& path : paths) size += path.size() + 1;
    base::UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
    if (!block) return nullptr;
    {
        base::GlobalLock<char> bytes(block.get());
        if (!bytes) return nullptr;
        auto* header = reinterpret_cast<DROPFILES*>(bytes.get());
        header->pFiles = sizeof(DROPFILES);
        header->fWide = FALSE;
        char* name = bytes.get() + sizeof(DROPFILES);
        for (const std::string& path : paths) {
            std::memcpy(name, path.c_str(), path.size() + 1);
            name += path.size() + 1;
        }
        // The zero byte that ends the list is already there (GMEM_ZEROINIT).
    }
    return block.release();
}

}  // namespace browser
