// Names that a plug-in or an archive hands us (a record's path elements and
// file name, an entry's name) end up as names of files and folders on disk.
// They are outside input: only a plain single name may be joined to a
// folder, so that the file can never land anywhere else. The work folder's
// copies and the extraction and conversion output both pass names here.
#pragma once

#include <string>
#include <string_view>

namespace core {

// True for a name that stays in the folder it is joined to: not empty, no
// drive, no root, no "\" or "/" (double-byte characters of code page 932
// are stepped over whole, so a trail byte 0x5C is no separator), not "." or
// "..", none of the characters < > : " | ? * or control characters, not
// ending in a dot or a blank, and not a device name such as CON or LPT1
// (with or without an extension), which would open the device instead.
bool IsPlainFileName(std::string_view name);

// True when path, made full by the system (".." resolved, "/" taken for
// "\\"), lies strictly below folder; letter case does not count, as it does
// not for the system's names.
bool IsInsideFolder(const std::string& folder, const std::string& path);

}  // namespace core
