/*
 * Chooses by flag or field how an entry's raw name is decoded before cleaning, and which time it
 * reports.
 */
#include "entry_description.h"

namespace axzip {

void DescribeName(NameConverter& converter, std::string_view rawName, uint16_t flags, SafeName& out) {
    MakeSafeName((flags & kFlagUtf8Name) ? converter.FromUtf8(rawName) : rawName, out);
}

void DescribeName(NameConverter& converter, std::string_view rawName, uint16_t flags, SafeNameW& out) {
    // Decoded before cleaning, so a double-byte character's 0x5C second byte is not taken for a
    // separator.
    MakeSafeName((flags & kFlagUtf8Name) ? converter.Utf16FromUtf8(rawName) : converter.Utf16FromCp932(rawName),
                 out);
}

uint32_t EntryTimestamp(const EntryFields& entry) {
    // A unixTime of 0 still wins over the DOS time when hasUnixTime is set.
    return entry.hasUnixTime ? entry.unixTime : LocalDosTimeToUnix(entry.dosDate, entry.dosTime);
}

}  // namespace axzip
