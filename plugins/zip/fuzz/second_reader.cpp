/*
 * Walks a ZIP image in memory with minizip and turns each entry it reaches into a SecondReading.
 * The callbacks stand in for file access, sharing one MemoryFile whose position Seek sets and Read
 * advances. For each entry the directory's figures are noted first, then the compressed bytes are
 * fetched raw, inflated if need be, and checked against the stated size and CRC.
 */
#include "second_reader.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

namespace axzip::fuzz {
namespace {

// minizip reads through these callbacks; the stream is a position in the image.
struct MemoryFile {
    std::span<const uint8_t> image;
    uint64_t position = 0;
};

// The opaque pointer is the MemoryFile itself, so it doubles as the stream handed to the other
// callbacks; the name and mode play no part.
voidpf ZCALLBACK Open(voidpf opaque, const void*, int) {
    return opaque;
}

uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    if (file->position >= file->image.size()) return 0;
    // A read across the end comes back short: at position 90 of 100 bytes, asking for 16 gives 10.
    const auto count = static_cast<uLong>(std::min<uint64_t>(size, file->image.size() - file->position));
    std::memcpy(buffer, file->image.data() + file->position, count);
    file->position += count;
    return count;
}

uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) {
    return static_cast<MemoryFile*>(stream)->position;
}

long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<MemoryFile*>(stream);
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = file->position;
    if (origin == ZLIB_FILEFUNC_SEEK_END) base = file->image.size();
    // Only wrap-around is refused; a position past the end is accepted, and Read then returns 0
    // there.
    if (offset > UINT64_MAX - base) return -1;
    file->position = base + offset;
    return 0;
}

int ZCALLBACK Close(voidpf, voidpf) {
    return 0;
}

int ZCALLBACK Error(voidpf, voidpf) {
    return 0;
}

// The stored bytes in one piece, as minizip finds them from the directory
// and the local header.
bool ReadRaw(unzFile zip, uint64_t compressedSize, std::vector<uint8_t>& raw, uint64_t& dataStart) {
    int method = 0;
    int level = 0;
    // The final 1 asks for raw mode: minizip hands over the bytes still compressed and checks no
    // CRC, which leaves that to ReadCurrent.
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) return false;
    dataStart = unzGetCurrentFileZStreamPos64(zip);  // only while the entry is open
    uint8_t buffer[16384];
    int got = 0;
    while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        raw.insert(raw.end(), buffer, buffer + got);
    }
    unzCloseCurrentFile(zip);
    return got == 0 && raw.size() == compressedSize;
}

// Inflates the whole stream in one call into a buffer one byte larger than
// the stated size: a call that no buffer boundary can confuse, and that sees
// a stream giving more than it should.
bool InflateWhole(const std::vector<uint8_t>& packed, uint64_t size, std::vector<uint8_t>& out) {
    out.resize(size + 1);
    z_stream z{};
    // Negative window bits mean bare deflate data, as ZIP stores it, without a zlib header.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    // With a stated size of 5 the buffer holds 6, so a stream yielding 6 bytes may end cleanly yet
    // fails the size comparison.
    return rc == Z_STREAM_END && out.size() == size;
}

SecondReading ReadCurrent(unzFile zip, size_t maxBytes) {
    SecondReading reading;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return reading;
    reading.compressedSize = info.compressed_size;
    reading.size = info.uncompressed_size;
    reading.crc = static_cast<uint32_t>(info.crc);
    // Tested before anything is unpacked; the reading still carries the stated sizes and CRC, with
    // extracted left false.
    if (info.uncompressed_size > maxBytes) return reading;
    std::vector<uint8_t> raw;
    if (!ReadRaw(zip, info.compressed_size, raw, reading.dataStart)) return reading;
    bool whole = false;
    if (info.compression_method == 0) {
        whole = info.compressed_size == info.uncompressed_size;
        reading.bytes = std::move(raw);
    } else if (info.compression_method == Z_DEFLATED) {
        whole = InflateWhole(raw, info.uncompressed_size, reading.bytes);
    }
    reading.extracted =
        whole && crc32(0, reading.bytes.data(), static_cast<uInt>(reading.bytes.size())) == info.crc;
    return reading;
}

}  // namespace

std::vector<SecondReading> ReadWithMinizip(std::span<const uint8_t> image, size_t maxEntries, size_t maxBytes) {
    std::vector<SecondReading> readings;
    MemoryFile file{image};
    zlib_filefunc64_def functions{Open, Read, Write, Tell, Seek, Close, Error, &file};
    unzFile zip = unzOpen2_64("image", &functions);
    if (!zip) return readings;
    // A failed entry still adds a reading, so it counts towards maxEntries.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK && readings.size() < maxEntries;
         status = unzGoToNextFile(zip)) {
        readings.push_back(ReadCurrent(zip, maxBytes));
    }
    unzClose(zip);
    return readings;
}

}  // namespace axzip::fuzz
