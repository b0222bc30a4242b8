/*
 * Builds a ZIP archive in memory, including deliberately odd ones. BuildZip goes through the
 * entries once, appending local header, name, extra fields and data to the output while it
 * collects the matching central directory records in a second string; that string follows the last
 * entry, and the end records close the archive. Offsets are taken from the output's length at the
 * moment a part begins, so the order of the appends matters. The Put functions write the numbers,
 * Extra the optional fields, and zlib does the packing and the checksum.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace ziptest {
namespace {

// ZIP numbers are little-endian: 0x1234 goes out as 34 12. Bits above the sixteenth are dropped,
// and the wider versions build on this one, low half first.
void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void Put64(std::string& out, uint64_t v) {
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

// The extra fields of the local header (local) or the central directory.
std::string Extra(const ZipEntry& entry, uint64_t size, uint64_t packedSize, uint64_t offset,
                  bool local) {
    std::string extra;
    if (entry.zip64Fields) {
        Put16(extra, 0x0001);
        // The length covers what follows: two 8-byte sizes make 16, and the central directory's
        // offset brings it to 24.
        Put16(extra, local ? 16 : 24);
        Put64(extra, size);
        Put64(extra, packedSize);
        if (!local) Put64(extra, offset);
    }
    if (entry.unixTime) {
        Put16(extra, 0x5455);
        // Five bytes: the flag byte, whose lowest bit says a modification time is present, and the
        // four of the time.
        Put16(extra, 5);
        extra += '\x01';
        Put32(extra, *entry.unixTime);
    }
    return extra;
}

}  // namespace

uint32_t Crc32(std::string_view data) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string Deflate(std::string_view data) {
    z_stream z{};
    // Negative window bits give raw deflate data without zlib's header and trailer, which ZIP does
    // not store.
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // deflateBound gives room enough for one Z_FINISH call to end the stream, so any result but
    // Z_STREAM_END is an error.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // Cut to the bytes really written; total_out is read before deflateEnd frees the stream's
    // state.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

std::string BuildZip(const std::vector<ZipEntry>& entries, const ZipLayout& layout) {
    std::string out = layout.prefix;
    // With a prefix of 100 bytes the first entry lies at index 100 of out. Its offset is stated as
    // 0, or as 100 with offsetsFromFileStart; startsAt is added in both cases.
    const uint64_t base = layout.offsetsFromFileStart ? 0 : layout.prefix.size();
    // Where a byte of out lies as the archive's offsets count it.
    auto at = [&](size_t index) { return layout.startsAt + index - base; };
    std::string central;
    for (const ZipEntry& entry : entries) {
        // Ready-made packed bytes win over the method, so an entry marked deflated can hold data
        // that is not. Without them only kDeflated packs; any other method stores the data as it
        // is.
        const std::string packed = entry.packed                ? *entry.packed
                                   : entry.method == kDeflated ? Deflate(entry.data)
                                                               : entry.data;
        // The stated size and CRC may be overridden, while the packed size is always the real one,
        // so a reader can still find the next entry.
        const uint32_t size = entry.size.value_or(static_cast<uint32_t>(entry.data.size()));
        const uint32_t crc = entry.crc.value_or(Crc32(entry.data));
        const uint16_t flags = entry.flags | (entry.dataDescriptor ? 0x0008 : 0);
        // Taken before the header is appended, because the directory must point at the header's
        // first byte.
        const uint64_t offset = at(out.size());
        const std::string localExtra = Extra(entry, size, packed.size(), offset, true);
        const std::string centralExtra = Extra(entry, size, packed.size(), offset, false);
        // 0xFFFFFFFF sends the reader to the ZIP64 extra field, where Extra has put the real
        // numbers.
        const uint32_t statedSize = entry.zip64Fields ? 0xFFFFFFFF : size;
        const uint32_t statedPacked = entry.zip64Fields ? 0xFFFFFFFF : static_cast<uint32_t>(packed.size());
        const uint32_t statedOffset = entry.zip64Fields ? 0xFFFFFFFF : static_cast<uint32_t>(offset);

        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, flags);
        Put16(out, entry.method);
        Put16(out, entry.dosTime);
        Put16(out, entry.dosDate);
        // With a data descriptor, flag 0x0008 is set and these three are zero; the real numbers
        // follow the data.
        Put32(out, entry.dataDescriptor ? 0 : crc);
        Put32(out, entry.dataDescriptor ? 0 : statedPacked);
        Put32(out, entry.dataDescriptor ? 0 : statedSize);
        Put16(out, static_cast<uint32_t>(entry.name.size()));
        Put16(out, static_cast<uint32_t>(localExtra.size()));
        out += entry.name;
        out += localExtra;
        out += packed;
        if (entry.dataDescriptor) {
            Put32(out, 0x08074b50);
            Put32(out, crc);
            Put32(out, static_cast<uint32_t>(packed.size()));
            Put32(out, size);
        }

        // The directory record grows alongside in its own string, since the directory has to come
        // after the last entry's data.
        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, flags);
        Put16(central, entry.method);
        Put16(central, entry.dosTime);
        Put16(central, entry.dosDate);
        // The directory states the CRC and sizes even when the local header holds zeros.
        Put32(central, crc);
        Put32(central, statedPacked);
        Put32(central, statedSize);
        Put16(central, static_cast<uint32_t>(entry.name.size()));
        Put16(central, static_cast<uint32_t>(centralExtra.size()));
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0);  // external attributes
        Put32(central, statedOffset);
        central += entry.name;
        central += centralExtra;
    }

    // Must be taken before central is appended; afterwards it would point at the directory's end.
    const uint64_t directoryOffset = at(out.size());
    const auto count = static_cast<uint32_t>(entries.size());
    out += central;
    if (layout.zip64End) {
        const uint64_t zip64EndOffset = at(out.size());
        Put32(out, 0x06064b50);
        // The size of the rest of this record, without the signature and this field: 2 + 2 + 4 + 4
        // + 4 x 8 = 44.
        Put64(out, 44);
        Put16(out, 45);
        Put16(out, 45);
        Put32(out, 0);
        Put32(out, 0);
        Put64(out, count);
        Put64(out, count);
        Put64(out, central.size());
        Put64(out, directoryOffset);
        Put32(out, 0x07064b50);
        Put32(out, 0);
        // The locator leads back to the ZIP64 end record, so that record's offset was noted before
        // its first byte went out.
        Put64(out, zip64EndOffset);
        Put32(out, 1);
    }
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // The filled-up fields tell a reader to take count, size and offset from the ZIP64 record,
    // however small the real numbers are.
    Put16(out, layout.zip64End ? 0xFFFF : count);
    Put16(out, layout.zip64End ? 0xFFFF : count);
    Put32(out, layout.zip64End ? 0xFFFFFFFF : static_cast<uint32_t>(central.size()));
    Put32(out, layout.zip64End ? 0xFFFFFFFF : static_cast<uint32_t>(directoryOffset));
    // No archive comment, so the end record is exactly the last 22 bytes.
    Put16(out, 0);
    return out;
}

}  // namespace ziptest
