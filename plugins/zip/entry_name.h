// Entry names as the records of the plug-in interface carry them: in code
// page 932 (GetArchiveInfo) and in UTF-16 (GetArchiveInfoW). A name from an
// archive is outside input: it is made safe once, here, by one set of rules
// for both, and the listing, the name search and the files the plug-in
// writes all use the result, so that they agree and no name leads out of
// the folder a host extracts into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "code_page_932.h"

namespace axzip {

// The size of the path and file name fields of a record, the terminating
// zero included.
constexpr size_t kNameFieldSize = 200;

using base::IsLeadByte;

struct SafeName {
    char path[kNameFieldSize];      // folders, each followed by "\"; "" for none
    char filename[kNameFieldSize];  // the last element; "" for a folder entry
};

// The same in UTF-16 code units; the sizes count units.
struct SafeNameW {
    char16_t path[kNameFieldSize];
    char16_t filename[kNameFieldSize];
};

// Splits an archive name into path and file name:
// - "/" and "\" separate elements;
// - elements lose trailing dots and spaces (Windows would drop them), and
//   those left empty (".", "..", "", a leading separator) are dropped;
// - characters Windows does not allow in a name (control characters,
//   < > : " | ? *, broken double-byte characters, unpaired surrogates)
//   become "_", so neither a drive ("C:") nor a stream name gets through;
// - device names (CON, NUL.txt, COM1, ...) get a leading "_";
// - a name ending in a separator or in a dropped element is a folder;
// - a path longer than 199 bytes (units) keeps only its leading elements
//   that fit; a longer file name is cut at a character boundary, before its
//   extension when it has one of up to 16 bytes (units), which it keeps.
// A character is a double-byte pair in code page 932, a surrogate pair in
// UTF-16, and is never split.
void MakeSafeName(std::string_view name, SafeName& out);
void MakeSafeName(std::u16string_view name, SafeNameW& out);

// Whether two names (path and file name) are the same, "/" matching "\";
// ignoreCase folds the ASCII letters outside double-byte characters.
bool SameEntryName(std::string_view a, std::string_view b, bool ignoreCase);
bool SameEntryName(std::u16string_view a, std::u16string_view b, bool ignoreCase);

// Whether a path ends with a separator (a backslash that is not the second
// byte of a double-byte character, or a slash).
bool EndsWithSeparator(std::string_view path);
bool EndsWithSeparator(std::u16string_view path);

// The method field of a record: a short readable name, not NUL-terminated
// when it fills all 8 bytes.
void MethodText(uint16_t method, std::span<unsigned char, 8> out);

}  // namespace axzip
