// The parts of an entry's record that need more than copying: its safe
// name, in code page 932 or UTF-16, and its time stamp.
#pragma once

#include <cstdint>
#include <string_view>

#include "entry_name.h"
#include "local_conventions.h"
#include "zip_directory.h"

namespace axzip {

// The entry's name made safe (MakeSafeName), converted from UTF-8 first
// when the entry's flags say it is UTF-8.
void DescribeName(NameConverter& converter, std::string_view rawName, uint16_t flags, SafeName& out);
// The same in UTF-16: a UTF-8 name decoded as it is, a code page 932 one
// read as the system reads that code page.
void DescribeName(NameConverter& converter, std::string_view rawName, uint16_t flags, SafeNameW& out);

// Seconds since 1970 UTC: the extended timestamp when the entry has one,
// else its DOS time read as local time; 0 when neither gives a time.
uint32_t EntryTimestamp(const EntryFields& entry);

}  // namespace axzip
