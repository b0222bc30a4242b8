// Where an operation's output goes, by the settings: the desktop
// (OutPathType 0), the folder of the source (1) or the folder OutPath (2).
// The folder is created when it does not exist. An empty folder is never
// used: the output would land in the process's current folder.
#pragma once

#include <windows.h>

#include <string>

#include "app_context.h"
#include "selection.h"

namespace operations {

enum class OutputFolderResult {
    kReady,
    kNoDesktop,     // OutPathType 0 and the desktop folder cannot be found
    kNotSet,        // OutPathType 2 with no OutPath, or an unknown type
    kCannotCreate,  // the folder does not exist and cannot be made
};

// samePlace is the folder used while OutPathType is 1 (the source's own
// folder); the others come from context.GetOutputFolder. folder receives
// the folder without a final separator added.
OutputFolderResult ResolveOutputFolder(const core::AppContext& context, const std::string& samePlace,
                                       std::string& folder);

// The output folder of the operations on the list page's selected rows:
// the same place is the open archive's folder in archive view (for an
// archive opened inside another, the folder of the outermost archive
// file), the shown folder itself in folder view.
OutputFolderResult SelectedEntryOutputFolder(const core::AppContext& context, const core::Selection& selection,
                                             std::string& folder);

}  // namespace operations
