// The texts of an archive row's cells, from its entry record. The record is
// outside input: its text fields are read within their bounds whether or
// not they end with a zero byte.
#pragma once

#include <cstddef>

#include "susie_plugin.h"

namespace browser {

// The list's columns, in both modes.
enum ListColumn : int {
    kColumnName,
    kColumnSize,
    kColumnType,
    kColumnDate,
    kColumnPackedSize,
    kColumnPath,
    kColumnMethod,
    kColumnPosition,
    kColumnCrc,
    kColumnCount
};

// The text of one cell of the record's row, cut to size - 1 bytes between
// characters: the file name, the sizes, the date (empty for time stamp 0),
// the path, the method (at most 8 characters), the position and the CRC.
// The type (kColumnType) is the shell's, not the record's: empty here.
void FormatArchiveCell(const susie::FileEntryRecord& record, int column, char* text, size_t size);

}  // namespace browser
