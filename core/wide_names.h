// The program holds file names in code page 932; a name with characters it
// lacks reaches the program by its short (8.3) name, where the volume has
// one. A plug-in with wide-character exports is given the long name
// instead, whole; one without them keeps the short name.
#pragma once

#include <windows.h>

#include <string>

#include "susie_plugin.h"

namespace core {

// The path with each short element it holds as its long name, when one of
// those long names has characters code page 932 lacks: what a wide-character
// export is given. Empty when the narrow path carries the name as well (or
// names nothing that exists).
std::wstring WideNameWhereNeeded(const char* path);

// Whether code page 932 holds the text exactly.
bool CodePageHolds(const std::wstring& text);

// A wide record as the program's own: the numbers as they stand, the names
// in code page 932 (what it lacks as "?"), cut between whole characters.
susie::FileEntryRecord NarrowRecord(const susie::FileEntryRecordW& record);
// A table of wide records (null: none) as one of the program's records,
// read within its block up to the first ending record and ended again; the
// wide one is freed.
HLOCAL NarrowEntryTable(HLOCAL wideTable);

}  // namespace core
