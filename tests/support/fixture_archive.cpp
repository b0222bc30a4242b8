/*
 * Builds an archive in memory: one header with the entry count and options, then for each entry
 * its own header followed directly by its bytes.
 */
#include "fixture_archive.h"

#include <algorithm>
#include <cstring>

#include "fixture_format.h"

namespace testing_support {

std::string FixtureArchive(const std::vector<FixtureEntry>& entries, uint32_t options) {
    fixture::ArchiveHeader header = {};
    std::memcpy(header.magic, fixture::kArchiveMagic, sizeof header.magic);
    header.count = static_cast<uint32_t>(entries.size());
    header.options = options;
    std::string data(reinterpret_cast<const char*>(&header), sizeof header);
    for (const FixtureEntry& entry : entries) {
        fixture::ArchiveEntryHeader h = {};
        // Copies at most one byte less than the field holds. The header was zeroed, so the name
        // always ends in a NUL; a longer name is cut.
        std::memcpy(h.name, entry.name.data(), std::min(entry.name.size(), sizeof h.name - 1));
        h.size = static_cast<uint32_t>(entry.bytes.size());
        h.timestamp = entry.timestamp;
        data.append(reinterpret_cast<const char*>(&h), sizeof h);
        data += entry.bytes;
    }
    return data;
}

}  // namespace testing_support
