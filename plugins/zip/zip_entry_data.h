// One entry's data: found from its local header, unpacked (stored or
// deflated) piece by piece into a sink, with its size and CRC checked.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "byte_source.h"
#include "zip_directory.h"
#include "zip_status.h"

namespace axzip {

struct LocalEntry : EntryFields {
    std::string name;  // raw, as the local header gives it
    uint64_t dataStart = 0;
};

// Reads the local header at localHeader. When the header leaves the sizes
// to a data descriptor (or saturates them), they come from the central
// directory's entry for this header, found from the source's end.
Status ReadLocalEntry(ByteSource& source, uint64_t localHeader, LocalEntry& out);

// ReadLocalEntry in its two steps, for a caller that has the directory at
// hand: the local header alone, then, when NeedsDirectorySizes says so, the
// sizes from central, the directory's first entry for this header (null
// when it has none: kBroken).
Status ReadLocalHeader(ByteSource& source, uint64_t localHeader, LocalEntry& out);
bool NeedsDirectorySizes(const LocalEntry& entry);
Status TakeSizesFrom(const CentralEntry* central, LocalEntry& entry);

class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual Status Write(std::span<const uint8_t> bytes) = 0;
};

// Told the compressed bytes read so far and their total; false stops.
using Progress = std::function<bool(uint64_t done, uint64_t total)>;

// Writes the entry's bytes to sink. Whatever was written before a failure
// is the sink's to throw away.
Status ExtractEntry(ByteSource& source, const LocalEntry& entry, OutputSink& sink, const Progress& progress);

}  // namespace axzip
