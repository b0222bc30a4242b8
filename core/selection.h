// What a command of the list page acts on, as a plain value taken from the
// page on the user-interface thread when the command starts (the page
// makes it: CPropList::TakeSelection). The work then needs neither the list
// nor the shell, and may run on a worker while the page stays as it is.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace core {

struct Selection {
    // Archive view (the context holds the open archive's entry table) or
    // folder view.
    bool archiveView = false;
    // The open archive file, or the shown folder, as the context's current
    // path named it.
    std::string location;
    // The file on disk that the location was read from (for an archive
    // opened inside another, the outermost archive file): its folder is the
    // "same place" of the output.
    std::string sourceFile;
    // Archive view: the selected rows' records, as indices in the entry
    // table, in row order.
    std::vector<size_t> indices;
    // Folder view: the selected rows' full paths, in row order; empty for a
    // row whose path cannot be had (an item that is no file, such as one of
    // the computer folder's).
    std::vector<std::string> paths;

    // Whether there is a row to act on (one with a path, in folder view).
    bool HasRows() const {
        if (!indices.empty()) return true;
        for (const std::string& path : paths) {
            if (!path.empty()) return true;
        }
        return false;
    }
};

}  // namespace core
