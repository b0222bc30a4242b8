// Paths of code page 932 as the operations build them: separators, the
// last element, extensions, folder trees, and the join of a name that a
// plug-in returned to an output folder. Double-byte characters (lead bytes
// 0x81-0x9F, 0xE0-0xFC) are stepped over whole, so a trail byte 0x5C
// ("表", "ソ", "能") is never taken for a separator. GetFileNamePart is
// core's (mbcs.h).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "plain_file_name.h"

namespace operations {

// The longest path the system's ANSI file functions take. Longer paths are
// refused, never cut: a cut path names another file.
constexpr size_t kLongestPath = MAX_PATH - 1;

// Appends "\" unless the path is empty or ends with "\" or "/"; the new
// length.
size_t AddPathSeparator(std::string& path);

// Ends the path at the last "\" that is not its final byte and returns
// true; C:\a\b.zip becomes C:\a, C:\a\ becomes C:. False, and the path left
// alone, when there is none.
bool CutLastPathElement(std::string& path);

// The folder part of a path, with its final "\" (empty for a bare name).
std::string FolderOf(const std::string& path);

// Ends the file-name part at its last "."; a.b\name stays whole.
void RemoveExtension(std::string& path);

// Within the file-name part, replaces the text after the last "." by
// extension (no dot); a name without "." gets "." and extension.
void ReplaceExtension(std::string& path, std::string_view extension);

// Creates the folder and any missing parents. A folder that exists gives
// okIfExists; any other failure false (GetLastError tells why).
bool CreateFolderTree(const std::string& path, bool okIfExists);

// Why a name from a plug-in could not be joined to an output folder.
enum class JoinResult {
    kJoined,
    kUnsafeName,  // an element that is not a plain name (core::IsPlainFileName)
    kOutside,     // the normalised result lies outside the folder
    kTooLong,     // longer than kLongestPath
};

// folder (with its separator, as AddPathSeparator leaves it), then each
// element of a record's path (split at "\" and "/", empty elements passed
// over), then fileName (may be empty: the folder alone is wanted). Every
// element must be a plain name, and the system's normalised form of the
// result must still lie below folder. out is set only on kJoined.
JoinResult JoinEntryPath(const std::string& folder, std::string_view recordPath, std::string_view fileName,
                         std::string& out);

using core::IsInsideFolder;

}  // namespace operations
