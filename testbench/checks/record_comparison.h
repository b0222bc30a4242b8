// Comparing file entry records byte for byte, as a plug-in author needs it:
// not only whether two records agree but where they first differ, named by
// field, with both values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "susie_plugin.h"

namespace checks {

// The first difference of two records. Text fields (method, path,
// filename) give their texts; when the texts agree and only bytes after
// the field's NUL differ, offset is that byte's offset in the field and the
// values are the two bytes in hexadecimal. Number fields give unsigned
// decimals.
struct RecordDifference {
    size_t index = 0;      // the record's index in its table
    std::string name;      // path and file name of the expected record
    std::string field;     // "method", "position", ..., "crc"; "record" when the other table has none
    std::string expected;  // value in the expected record
    std::string actual;    // value in the record compared with it
    long offset = -1;      // byte offset within the field, for bytes after its NUL
};

// Null when all 428 bytes agree.
std::optional<RecordDifference> FirstDifference(const susie::FileEntryRecord& expected,
                                                const susie::FileEntryRecord& actual, size_t index);

// Compares the expected records, in order, with the records at the same
// index of a returned table of returnedBytes bytes. Records past the
// expected count are not looked at; an index past the end of the returned
// block differs as field "record".
std::optional<RecordDifference> CompareTables(const susie::FileEntryRecord* expected, size_t count,
                                              const void* returned, size_t returnedBytes);

// The difference on lines of their own: index and name, the field (and
// offset), then both values under the labels given.
std::string DescribeDifference(const RecordDifference& difference, const char* expectedLabel, const char* actualLabel);

}  // namespace checks
