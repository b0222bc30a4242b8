// A small ZIP writer for the tests: stored and deflated entries, raw names
// and flags, data descriptors, extended timestamps, wrong CRCs on purpose,
// data in front of the archive and ZIP64 end records. Plain C++ on zlib.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ziptest {

constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagUtf8 = 0x0800;

// 2024-05-17 12:34:56 as a DOS date and time.
constexpr uint16_t kDosDate = ((2024 - 1980) << 9) | (5 << 5) | 17;
constexpr uint16_t kDosTime = (12 << 11) | (34 << 5) | (56 / 2);

struct ZipEntry {
    std::string name;  // the bytes stored, "/" separated
    std::string data;
    uint16_t method = kStored;  // 8 is deflated; any other number stores the data under that method
    uint16_t flags = 0;
    bool dataDescriptor = false;        // sizes and CRC after the data, zeros in the local header
    std::optional<uint32_t> unixTime;   // an extended timestamp field
    std::optional<uint32_t> crc;        // instead of the right one
    std::optional<std::string> packed;  // stored as the entry's data instead of packing data
    std::optional<uint32_t> size;       // stated instead of data's size
    bool zip64Fields = false;           // sizes and offset in ZIP64 extra fields, 0xFFFFFFFF in the headers
    uint16_t dosDate = kDosDate;
    uint16_t dosTime = kDosTime;
};

struct ZipLayout {
    std::string prefix;                 // bytes in front of the archive
    bool offsetsFromFileStart = false;  // offsets count the prefix, as in an adjusted self-extractor
    bool zip64End = false;              // count, size and offset in ZIP64 end records
    // Where in its file the archive is to lie: every offset counts these
    // bytes, which the caller leaves in front (a hole in a sparse file).
    // Past 4 GiB the entries need zip64Fields and the layout zip64End.
    uint64_t startsAt = 0;
};

std::string BuildZip(const std::vector<ZipEntry>& entries, const ZipLayout& layout = {});

// Raw deflate data, as ZIP stores it.
std::string Deflate(std::string_view data);

uint32_t Crc32(std::string_view data);

}  // namespace ziptest
