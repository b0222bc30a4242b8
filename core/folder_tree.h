// Walking and removing folder trees that others may have put links into: a
// plug-in writing into a scratch folder, another program beside a work
// copy, the user. A link (a junction, a symbolic link, a mount point: any
// reparse point) is never gone through; removing one removes the link
// itself, and what it points at stays. Every walk over a tree of ours goes
// through here.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace core {

// Calls visit(path) for every file below folder (with or without its
// trailing backslash): a folder's own files before those of its
// sub-folders. A link, to a file or a folder, is neither visited nor gone
// through. visit returns false to end the walk; the result is then false.
bool VisitFilesBelow(const std::string& folder, const std::function<bool(const std::string& path)>& visit);

// Deletes everything inside folder, read-only files too. What cannot be
// deleted (a file held open) stays, and so do the folders that hold it.
void RemoveFolderContents(const std::string& folder);

// The folder itself too, after its contents; a folder that is a link is
// removed as a link. True when nothing of that name is left.
bool RemoveFolderTree(const std::string& folder);

// The attributes the walks go by for a name found with these attributes
// (from FindFirstFile's data or GetFileAttributes); and whether they are a
// folder's that is not a link.
DWORD FoundAttributes(const std::string& path, DWORD attributes);
bool IsRealFolder(DWORD attributes);

// For tests, where no link can be made (Wine creates none): the filter is
// given each name a walk finds, with the attributes the system reported,
// and returns the attributes the walk goes by instead. Null: as reported.
using FoundAttributesFilter = DWORD (*)(const std::string& path, DWORD attributes);
void SetFoundAttributesFilter(FoundAttributesFilter filter);

}  // namespace core
