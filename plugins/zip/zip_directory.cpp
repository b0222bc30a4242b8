#include "zip_directory.h"

#include <algorithm>
#include <limits>

#include "little_endian.h"

namespace axzip {
namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;

constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndSize = 22;
constexpr size_t kMaxCommentSize = 0xFFFF;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndSize = 56;

constexpr uint16_t kExtraZip64 = 0x0001;
constexpr uint16_t kExtraExtendedTimestamp = 0x5455;

// The end of the central directory as the archive states it.
struct EndRecord {
    uint64_t position = 0;  // of the (ZIP64) end record: the directory ends here
    uint64_t count = 0;
    uint64_t directorySize = 0;
    uint64_t directoryOffset = 0;  // relative to wherever the writer thought the archive began
};

bool HasSignature(ByteSource& source, uint64_t offset, uint32_t signature) {
    std::vector<uint8_t> scratch;
    std::span<const uint8_t> bytes;
    return source.Fetch(offset, 4, scratch, bytes) == Status::kOk && Read32(bytes.data()) == signature;
}

// An archive whose end is missing is broken when it starts like one, and
// simply something else otherwise.
Status NoEndRecord(ByteSource& source, uint64_t archiveStart) {
    return HasSignature(source, archiveStart, kLocalSignature) ? Status::kBroken : Status::kUnsupported;
}

// The end record is the last 22 bytes plus a comment of up to 64 KiB, so it
// lies in the file's last 65,557 bytes. A comment may itself hold the
// signature: prefer the record whose comment reaches exactly to the end,
// then one followed by stray bytes.
Status FindEndRecord(ByteSource& source, uint64_t archiveStart, uint64_t& position,
                     std::vector<uint8_t>& record) {
    const uint64_t length = source.Size() - archiveStart;
    if (length < kEndSize) return NoEndRecord(source, archiveStart);
    const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(length, kEndSize + kMaxCommentSize));
    const uint64_t tailStart = source.Size() - tailSize;
    std::vector<uint8_t> scratch;
    std::span<const uint8_t> tail;
    AXZIP_RETURN_IF_FAILED(source.Fetch(tailStart, tailSize, scratch, tail));

    for (bool exact : {true, false}) {
        for (size_t i = tailSize - kEndSize + 1; i-- > 0;) {
            if (Read32(&tail[i]) != kEndSignature) continue;
            const size_t end = i + kEndSize + Read16(&tail[i + 20]);
            if (exact ? end == tailSize : end <= tailSize) {
                position = tailStart + i;
                record.assign(tail.begin() + i, tail.begin() + i + kEndSize);
                return Status::kOk;
            }
        }
    }
    return NoEndRecord(source, archiveStart);
}

// A ZIP64 end record sits right before its locator, unless the writer put
// extensible data in it; then the locator's offset, from the archive's start
// or from the file's, finds it.
Status ReadZip64End(ByteSource& source, uint64_t archiveStart, uint64_t locatorPosition, EndRecord& end) {
    std::vector<uint8_t> scratch;
    std::span<const uint8_t> locator;
    AXZIP_RETURN_IF_FAILED(source.Fetch(locatorPosition, kZip64LocatorSize, scratch, locator));
    const uint64_t stated = Read64(locator.data() + 8);
    if (Read32(locator.data() + 4) != 0 || Read32(locator.data() + 16) > 1) return Status::kUnsupported;

    uint64_t candidates[3] = {locatorPosition - kZip64EndSize, archiveStart + stated, stated};
    const size_t firstCandidate = locatorPosition - archiveStart >= kZip64EndSize ? 0 : 1;
    for (size_t c = firstCandidate; c < 3; ++c) {
        const uint64_t at = candidates[c];
        if (at < archiveStart || at > locatorPosition || locatorPosition - at < kZip64EndSize) continue;
        if (c == 1 && stated > std::numeric_limits<uint64_t>::max() - archiveStart) continue;
        std::vector<uint8_t> recordScratch;
        std::span<const uint8_t> record;
        AXZIP_RETURN_IF_FAILED(source.Fetch(at, kZip64EndSize, recordScratch, record));
        if (Read32(record.data()) != kZip64EndSignature) continue;
        const uint8_t* z = record.data();
        if (Read32(z + 16) != 0 || Read32(z + 20) != 0 || Read64(z + 24) != Read64(z + 32)) {
            return Status::kUnsupported;  // spans disks
        }
        end.position = at;
        end.count = Read64(z + 32);
        end.directorySize = Read64(z + 40);
        end.directoryOffset = Read64(z + 48);
        return Status::kOk;
    }
    return Status::kBroken;
}

Status ReadEnd(ByteSource& source, uint64_t archiveStart, EndRecord& end) {
    uint64_t position = 0;
    std::vector<uint8_t> record;
    AXZIP_RETURN_IF_FAILED(FindEndRecord(source, archiveStart, position, record));
    const uint8_t* e = record.data();

    // A ZIP64 locator right before the end record moves the values there.
    // The signature may also be the last bytes of an ordinary directory by
    // chance: when the ZIP64 records make no sense and the plain record does
    // not point to them, the plain record holds.
    const bool saturated =
        Read16(e + 10) == 0xFFFF || Read32(e + 12) == 0xFFFFFFFF || Read32(e + 16) == 0xFFFFFFFF;
    if (position - archiveStart >= kZip64LocatorSize &&
        HasSignature(source, position - kZip64LocatorSize, kZip64LocatorSignature)) {
        const Status status = ReadZip64End(source, archiveStart, position - kZip64LocatorSize, end);
        if (status == Status::kOk || saturated) return status;
    }
    if (Read16(e + 4) != 0 || Read16(e + 6) != 0 || Read16(e + 8) != Read16(e + 10)) {
        return Status::kUnsupported;  // spans disks
    }
    end.position = position;
    end.count = Read16(e + 10);
    end.directorySize = Read32(e + 12);
    end.directoryOffset = Read32(e + 16);
    return Status::kOk;
}

// Where the directory really starts. Normally right before the end record;
// when something else sits between them, at its stated offset from the
// archive's start or from the source's.
Status LocateDirectory(ByteSource& source, uint64_t archiveStart, const EndRecord& end, uint64_t& start) {
    const uint64_t room = end.position - archiveStart;
    if (end.directorySize > room) return Status::kBroken;
    if (end.count > end.directorySize / kCentralHeaderSize) return Status::kBroken;
    const uint64_t contiguous = end.position - end.directorySize;
    if (end.count == 0) {
        start = contiguous;
        return Status::kOk;
    }
    const uint64_t stated = end.directoryOffset;
    const uint64_t candidates[3] = {contiguous, archiveStart + stated, stated};
    for (size_t c = 0; c < 3; ++c) {
        const uint64_t at = candidates[c];
        if (c == 1 && stated > room) continue;  // also keeps the sum from wrapping
        if (at < archiveStart || at > end.position || end.position - at < end.directorySize) continue;
        if (HasSignature(source, at, kCentralSignature)) {
            start = at;
            return Status::kOk;
        }
    }
    return Status::kBroken;
}

}  // namespace

void ReadExtraFields(const uint8_t* extra, size_t length, EntryFields& fields, uint64_t* localHeader) {
    size_t pos = 0;
    while (length - pos >= 4) {
        const uint16_t id = Read16(extra + pos);
        const size_t size = Read16(extra + pos + 2);
        if (length - pos - 4 < size) break;
        const uint8_t* data = extra + pos + 4;
        if (id == kExtraZip64) {
            // Only the values whose 32-bit field is saturated are present, in this order.
            size_t at = 0;
            auto take = [&](uint64_t& value) {
                if (value == 0xFFFFFFFF && size - at >= 8) {
                    value = Read64(data + at);
                    at += 8;
                }
            };
            take(fields.size);
            take(fields.compressedSize);
            if (localHeader) take(*localHeader);
        } else if (id == kExtraExtendedTimestamp && size >= 5 && (data[0] & 1)) {
            // Seconds since 1970 UTC, signed: a time before 1970 is left to the DOS time.
            const auto seconds = static_cast<int32_t>(Read32(data + 1));
            if (seconds > 0) {
                fields.hasUnixTime = true;
                fields.unixTime = static_cast<uint32_t>(seconds);
            }
        }
        pos += 4 + size;
    }
}

Status ReadCentralDirectory(ByteSource& source, uint64_t archiveStart, CentralDirectory& out) {
    out.entries.clear();
    out.bytes.clear();
    if (archiveStart > source.Size()) return Status::kUnsupported;

    EndRecord end;
    AXZIP_RETURN_IF_FAILED(ReadEnd(source, archiveStart, end));
    AXZIP_RETURN_IF_FAILED(LocateDirectory(source, archiveStart, end, out.start));
    if (end.directorySize > std::numeric_limits<size_t>::max() / 2) return Status::kNoMemory;
    if (end.directoryOffset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return Status::kBroken;
    }
    // How far the archive moved from where its writer put it.
    const int64_t shift = static_cast<int64_t>(out.start) - static_cast<int64_t>(end.directoryOffset);

    std::span<const uint8_t> directory;
    AXZIP_RETURN_IF_FAILED(
        source.Fetch(out.start, static_cast<size_t>(end.directorySize), out.bytes, directory));

    out.entries.reserve(static_cast<size_t>(end.count));
    size_t pos = 0;
    for (uint64_t i = 0; i < end.count; ++i) {
        if (directory.size() - pos < kCentralHeaderSize) return Status::kBroken;
        const uint8_t* h = directory.data() + pos;
        if (Read32(h) != kCentralSignature) return Status::kBroken;
        const size_t nameSize = Read16(h + 28);
        const size_t extraSize = Read16(h + 30);
        const size_t commentSize = Read16(h + 32);
        const size_t recordSize = kCentralHeaderSize + nameSize + extraSize + commentSize;
        if (directory.size() - pos < recordSize) return Status::kBroken;

        CentralEntry& entry = out.entries.emplace_back();
        entry.flags = Read16(h + 8);
        entry.method = Read16(h + 10);
        entry.dosTime = Read16(h + 12);
        entry.dosDate = Read16(h + 14);
        entry.crc = Read32(h + 16);
        entry.compressedSize = Read32(h + 20);
        entry.size = Read32(h + 24);
        entry.name = std::string_view(reinterpret_cast<const char*>(h + kCentralHeaderSize), nameSize);
        uint64_t localHeader = Read32(h + 42);
        ReadExtraFields(h + kCentralHeaderSize + nameSize, extraSize, entry, &localHeader);
        if (localHeader > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ||
            __builtin_add_overflow(static_cast<int64_t>(localHeader), shift, &entry.localHeader)) {
            return Status::kBroken;
        }
        pos += recordSize;
    }
    return Status::kOk;
}

Status CheckEntriesInside(const CentralDirectory& directory, uint64_t archiveStart) {
    for (const CentralEntry& entry : directory.entries) {
        if (entry.localHeader < 0 || static_cast<uint64_t>(entry.localHeader) < archiveStart) {
            return Status::kBroken;
        }
        const uint64_t header = static_cast<uint64_t>(entry.localHeader);
        if (header > directory.start || directory.start - header < kLocalHeaderSize) return Status::kBroken;
        if (entry.compressedSize > directory.start - header - kLocalHeaderSize) return Status::kBroken;
    }
    return Status::kOk;
}

const CentralEntry* FindByLocalHeader(const CentralDirectory& directory, uint64_t localHeader) {
    for (const CentralEntry& entry : directory.entries) {
        if (entry.localHeader == static_cast<int64_t>(localHeader)) return &entry;
    }
    return nullptr;
}

}  // namespace axzip
