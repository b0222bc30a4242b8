// The program's code page 932 text and path helpers, all in one place above
// the byte rules of base/code_page_932.h. Double-byte characters (lead bytes
// 0x81-0x9F, 0xE0-0xFC) are stepped over whole, so a trail byte 0x5C ("表",
// "ソ", "能") is never taken for a separator.
//
// Folders: a folder that paths are built in ends with its separator.
// FolderOf gives one so, AddPathSeparator makes one so, and JoinEntryPath,
// the entry writer and the work folder take one so. What only looks at a
// folder (IsInsideFolder, CreateFolderTree, the folder walks) takes it
// either way. A folder as the user or the settings name it is kept, and
// shown, as given.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "code_page_932.h"

namespace core {

using base::IsLeadByte;

// The longest path the system's ANSI file functions take. Longer paths are
// refused, never cut: a cut path names another file.
constexpr size_t kLongestPath = MAX_PATH - 1;

// Text.

// The longest prefix of text of at most maxBytes that does not end in the
// middle of a double-byte character.
std::string_view CutAtCharBoundary(std::string_view text, size_t maxBytes);

// A code page 932 text (as the program and the plug-ins hold them) as UTF-8,
// for what goes out to consoles, files and scripts; bytes that are no
// character come out as U+FFFD.
std::string Utf8(std::string_view cp932);

// ANSI text (the system's code page) as UTF-16, for the shell and the
// system's wide functions; empty when it does not convert.
std::wstring ToWide(const char* text);
// And back; what the code page lacks comes out as its default character.
std::string ToAnsi(const wchar_t* text);

// A fixed-size text field of a plug-in record: the bytes up to the first
// zero, or the whole field when it has none.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string_view(field, n);
}
template <size_t N>
std::string_view FieldText(const unsigned char (&field)[N]) {
    return FieldText(reinterpret_cast<const char(&)[N]>(field));
}

// Paths. "/" is a separator only where a function says so.

// The text after the last backslash; the whole path when it holds none.
const char* GetFileNamePart(const char* path);

// The folder part of a path, with its final "\" (empty for a bare name).
std::string FolderOf(const std::string& path);

// Whether text ends with a backslash that is a separator, not the trail
// byte of a double-byte character ("表" is 95 5C).
bool EndsWithSeparator(std::string_view text);

// Appends "\" unless the path is empty or ends with "\" or "/"; the new
// length.
size_t AddPathSeparator(std::string& path);

// Ends the path at the last "\" that is not its final byte and returns
// true; C:\a\b.zip becomes C:\a, C:\a\ becomes C:. False, and the path left
// alone, when there is none.
bool CutLastPathElement(std::string& path);

// Ends the file-name part at its last "."; a.b\name stays whole.
void RemoveExtension(std::string& path);

// Within the file-name part, replaces the text after the last "." by
// extension (no dot); a name without "." gets "." and extension.
void ReplaceExtension(std::string& path, std::string_view extension);

// Names that a plug-in or an archive hands us (a record's path elements
// and file name, an entry's name) end up as names of files and folders on
// disk. They are outside input: only a plain single name may be joined to
// a folder, so that the file can never land anywhere else.

// True for a name that stays in the folder it is joined to: not empty, no
// drive, no root, no "\" or "/", not "." or "..", none of the characters
// < > : " | ? * or control characters, not ending in a dot or a blank, and
// not a device name such as CON or LPT1 (with or without an extension),
// which would open the device instead.
bool IsPlainFileName(std::string_view name);

// True when path, made full by the system (".." resolved, "/" taken for
// "\\"), lies strictly below folder; letter case does not count, as it does
// not for the system's names.
bool IsInsideFolder(const std::string& folder, const std::string& path);

// Why a name from a plug-in could not be joined to an output folder.
enum class JoinResult {
    kJoined,
    kUnsafeName,  // an element that is not a plain name (IsPlainFileName)
    kOutside,     // the normalised result lies outside the folder
    kTooLong,     // longer than kLongestPath
};

// folder, then each element of a record's path (split at "\" and "/",
// empty elements passed over), then fileName (may be empty: the folder
// alone is wanted). Every element must be a plain name, and the system's
// normalised form of the result must still lie below folder. out is set
// only on kJoined.
JoinResult JoinEntryPath(const std::string& folder, std::string_view recordPath, std::string_view fileName,
                         std::string& out);

// Creates the folder and any missing parents. A folder that exists gives
// okIfExists; any other failure false (GetLastError tells why).
bool CreateFolderTree(const std::string& path, bool okIfExists);

}  // namespace core
