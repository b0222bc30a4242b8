// Files in the fixture formats under the magic of the hostile plug-ins.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fixture_format.h"

namespace hostile_testing {

// The pixels are width * height * 3 bytes without row padding, 12 for the default size. The magic
// must have six readable bytes, since exactly six are copied and no terminator is looked for.
inline std::string Picture(const char* magic = fixture::kHostileMagic, uint16_t width = 2, uint16_t height = 2) {
    fixture::PictureHeader header = {};
    std::memcpy(header.magic, magic, 6);
    header.width = width;
    header.height = height;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) +
           std::string(size_t{width} * height * 3, '\x7f');
}

// Entries of name and bytes; GetFile's options ride in each entry's time.
inline std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries, uint32_t options = 0,
                           const char* magic = fixture::kHostileMagic) {
    fixture::ArchiveHeader header = {};
    std::memcpy(header.magic, magic, 6);
    header.count = static_cast<uint32_t>(entries.size());
    header.options = options;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const auto& [name, data] : entries) {
        fixture::ArchiveEntryHeader entry = {};
        // A longer name is cut to the field. The zeroed entry ends a shorter name, but one that
        // fills the field has no terminator.
        std::memcpy(entry.name, name.data(), std::min(name.size(), sizeof entry.name));
        entry.size = static_cast<uint32_t>(data.size());
        // Repeated here because GetFile is given the position of an entry, not the archive header.
        entry.timestamp = options;
        bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry).append(data);
    }
    return bytes;
}

// A fixture plug-in's name as the build of the kind has it: "x.spi" or
// "x.sph" (kind), the same plug-in for the other processor.
inline std::string OfKind(const std::string& fixture, const char* kind) {
    return fixture.substr(0, fixture.rfind('.')) + kind;
}

}  // namespace hostile_testing
