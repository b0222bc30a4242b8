// The central directory of a ZIP archive: finding its end record (ZIP64
// included) and reading its entries in one pass. Every offset, size and
// count comes from the archive and is checked against the bytes really
// there before it is used.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "zip_status.h"

namespace axzip {

// General-purpose flag bits.
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;  // sizes and CRC follow the data
constexpr uint16_t kFlagStrongEncryption = 0x0040;
constexpr uint16_t kFlagUtf8Name = 0x0800;

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

// What the central directory and the local headers share.
struct EntryFields {
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    bool hasUnixTime = false;  // from the extended timestamp field (0x5455)
    uint32_t unixTime = 0;
};

struct CentralEntry : EntryFields {
    std::string_view name;  // raw bytes: UTF-8 with kFlagUtf8Name, else code page 932
    // Where the entry's local header lies in the source. The archive's own
    // offset, moved by where the directory was really found (data in front of
    // the archive, as in a self-extracting program); may lie outside the
    // source in a damaged archive.
    int64_t localHeader = 0;
};

struct CentralDirectory {
    std::vector<CentralEntry> entries;
    uint64_t start = 0;          // offset of the directory in the source
    std::vector<uint8_t> bytes;  // the directory when the source could not lend a view
};

// Reads the directory of the archive that begins at archiveStart and ends
// with the source. kUnsupported when it is no ZIP archive or spans disks.
Status ReadCentralDirectory(ByteSource& source, uint64_t archiveStart, CentralDirectory& out);

// For a listing: every entry's local header and data lie between
// archiveStart and the directory.
Status CheckEntriesInside(const CentralDirectory& directory, uint64_t archiveStart);

// The directory's first entry whose local header lies at localHeader, by a
// pass over the entries; null when none does.
const CentralEntry* FindByLocalHeader(const CentralDirectory& directory, uint64_t localHeader);

// Parses the extra fields this plug-in uses: ZIP64 sizes and offset (for
// the 32-bit values that are 0xFFFFFFFF) and the extended timestamp.
void ReadExtraFields(const uint8_t* extra, size_t length, EntryFields& fields, uint64_t* localHeader);

}  // namespace axzip
