// A second, independent reading of a ZIP image, for the fuzz target to
// compare the archive code with: zlib's minizip finds each entry's data by
// the central directory and its local header, and zlib unpacks it in one
// call. What comes out whole (a complete stream, the stated size) with the
// stated CRC is data a writer really stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace axzip::fuzz {

struct SecondReading {
    // Unpacked whole: stored with equal sizes, or deflated to a stream end
    // after exactly the stated size; and with the stated CRC.
    bool extracted = false;
    uint64_t dataStart = 0;  // where minizip found the compressed data
    // As the directory states them.
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    std::vector<uint8_t> bytes;
};

// One reading for each of the first maxEntries entries of the central
// directory, in its order; none when minizip cannot read the directory. An
// entry that would unpack to more than maxBytes counts as not extracted.
std::vector<SecondReading> ReadWithMinizip(std::span<const uint8_t> image, size_t maxEntries, size_t maxBytes);

}  // namespace axzip::fuzz
