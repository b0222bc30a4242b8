// What the list page's selection names when an operation on it starts: the
// records of the open archive's entry table (archive view), or the full
// paths of the selected items of a folder listing (folder view), in
// ascending row order. Taken on the user-interface thread, which listed
// the folder, so that the worker needs neither the list nor the shell.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "prop_list.h"

namespace operations {

struct SelectedRows {
    bool archiveView = false;
    std::vector<size_t> indices;     // archive view: records of the entry table
    std::vector<std::string> paths;  // folder view: full paths of the rows

    // A selected row (whose full path could be had, in folder view).
    bool Empty() const { return indices.empty() && paths.empty(); }
};

// A row whose path cannot be had is passed over.
SelectedRows TakeSelectedRows(CPropList& page);

}  // namespace operations
