// The output folder by the settings, created when missing.
#include "output_folder.h"

#include "mbcs.h"

namespace operations {

OutputFolderResult ResolveOutputFolder(const core::AppContext& context, const std::string& samePlace,
                                       std::string& folder) {
    if (context.Settings().OutPathType == 1) {
        folder = samePlace;
    } else {
        char buffer[520];
        context.GetOutputFolder(buffer, sizeof buffer);
        folder = buffer;
    }
    if (folder.empty()) {
        return context.Settings().OutPathType == 0 ? OutputFolderResult::kNoDesktop : OutputFolderResult::kNotSet;
    }
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return OutputFolderResult::kReady;
    }
    return core::CreateFolderTree(folder, true) ? OutputFolderResult::kReady : OutputFolderResult::kCannotCreate;
}

OutputFolderResult SelectedEntryOutputFolder(const core::AppContext& context, const core::Selection& selection,
                                             std::string& folder) {
    // An archive listed from a copy in the work folder is output beside
    // the file the user opened, not into the work folder.
    std::string samePlace = selection.archiveView ? selection.sourceFile : selection.location;
    if (selection.archiveView && !core::CutLastPathElement(samePlace)) samePlace.clear();
    return ResolveOutputFolder(context, samePlace, folder);
}

}  // namespace operations
