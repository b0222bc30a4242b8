/*
 * Reads an entry's local header, completes it from the central directory where its sizes are left
 * open, and unpacks the data into a sink. ReadLocalEntry does the first two steps in one call; a
 * caller that already holds the directory can use ReadLocalHeader, NeedsDirectorySizes and
 * TakeSizesFrom in that order. ExtractEntry then works from the finished LocalEntry. The sink gets
 * bytes before the CRC is known, so what it holds counts only once ExtractEntry has returned kOk.
 */
#include "zip_entry_data.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "little_endian.h"

namespace axzip {
namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kChunkSize = 64 * 1024;

class Inflater {
public:
    // Negative window bits select raw deflate data: ZIP entries carry no zlib header or trailer.
    Inflater() : ready_(inflateInit2(&stream_, -MAX_WBITS) == Z_OK) {}
    ~Inflater() {
        if (ready_) inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ready() const { return ready_; }
    z_stream& stream() { return stream_; }

private:
    // Must stay declared before ready_, whose initializer already works on the stream.
    z_stream stream_{};
    bool ready_;
};

// Stored and deflated data share the loop: read a chunk, turn it into
// output, check that the output never outgrows the stated size.
class Unpacker {
public:
    Unpacker(ByteSource& source, const LocalEntry& entry, OutputSink& sink, const Progress& progress)
        : source_(source), entry_(entry), sink_(sink), progress_(progress) {}

    Status Stored() {
        if (entry_.compressedSize != entry_.size) return Status::kBroken;
        while (read_ < entry_.compressedSize) {
            std::span<const uint8_t> in;
            AXZIP_RETURN_IF_FAILED(NextChunk(in));
            AXZIP_RETURN_IF_FAILED(Emit(in));
        }
        return Finish();
    }

    Status Deflated() {
        Inflater inflater;
        if (!inflater.ready()) return Status::kNoMemory;
        z_stream& z = inflater.stream();
        std::vector<uint8_t> out(kChunkSize);
        for (;;) {
            // New input is fetched only when the old is used up, since next_in may point into
            // scratch_, which the next Fetch can overwrite.
            if (z.avail_in == 0 && read_ < entry_.compressedSize) {
                std::span<const uint8_t> in;
                AXZIP_RETURN_IF_FAILED(NextChunk(in));
                z.next_in = in.data();
                z.avail_in = static_cast<uInt>(in.size());
            }
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_MEM_ERROR) return Status::kNoMemory;
            // Z_BUF_ERROR only says that this call could do nothing; whether
            // that is the end of the data is decided below.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return Status::kBroken;
            const size_t produced = out.size() - z.avail_out;
            // Emitted before the end is looked at, because the call that meets the end marker may
            // also produce the last bytes.
            AXZIP_RETURN_IF_FAILED(Emit(std::span(out.data(), produced)));
            if (rc == Z_STREAM_END) return Finish();
            // A full buffer may have stopped inflate with every compressed
            // byte already taken in and more output still to come (the rest
            // of a match), so only a call that had room and no new input
            // shows that the stream ends without its end marker.
            if (produced < out.size() && z.avail_in == 0 && read_ == entry_.compressedSize) {
                // A deflated entry with no compressed bytes also ends here, on the first pass:
                // even empty output needs an end marker.
                return Status::kBroken;
            }
        }
    }

private:
    // Reads at most 64 KiB and reports the new total: 150,000 compressed bytes come as 65,536,
    // 65,536 and 18,928. When progress returns false, the chunk just read is not unpacked.
    Status NextChunk(std::span<const uint8_t>& in) {
        const size_t size =
            static_cast<size_t>(std::min<uint64_t>(kChunkSize, entry_.compressedSize - read_));
        AXZIP_RETURN_IF_FAILED(source_.Fetch(entry_.dataStart + read_, size, scratch_, in));
        read_ += size;
        return progress_(read_, entry_.compressedSize) ? Status::kOk : Status::kAborted;
    }

    Status Emit(std::span<const uint8_t> bytes) {
        // written_ never exceeds the stated size, so the subtraction cannot wrap. With 100,000
        // bytes stated and 65,536 written, a piece of more than 34,464 is refused before the sink
        // sees it.
        if (bytes.size() > entry_.size - written_) return Status::kBroken;
        written_ += bytes.size();
        crc_ = crc32(crc_, bytes.data(), static_cast<uInt>(bytes.size()));
        return bytes.empty() ? Status::kOk : sink_.Write(bytes);
    }

    // Emit has already stopped output that is too long; this catches output that is too short or
    // has the wrong CRC.
    Status Finish() const {
        return written_ == entry_.size && crc_ == entry_.crc ? Status::kOk : Status::kBroken;
    }

    ByteSource& source_;
    const LocalEntry& entry_;
    OutputSink& sink_;
    const Progress& progress_;
    std::vector<uint8_t> scratch_;
    uint64_t read_ = 0;
    uint64_t written_ = 0;
    uLong crc_ = crc32(0, nullptr, 0);
};

}  // namespace

Status ReadLocalHeader(ByteSource& source, uint64_t localHeader, LocalEntry& out) {
    std::vector<uint8_t> scratch;
    std::span<const uint8_t> header;
    AXZIP_RETURN_IF_FAILED(source.Fetch(localHeader, kLocalHeaderSize, scratch, header));
    const uint8_t* h = header.data();
    if (Read32(h) != kLocalSignature) return Status::kBroken;
    out = LocalEntry{};
    out.flags = Read16(h + 6);
    out.method = Read16(h + 8);
    out.dosTime = Read16(h + 10);
    out.dosDate = Read16(h + 12);
    out.crc = Read32(h + 14);
    out.compressedSize = Read32(h + 18);
    out.size = Read32(h + 22);
    const size_t nameSize = Read16(h + 26);
    const size_t extraSize = Read16(h + 28);

    std::span<const uint8_t> variable;
    // This reuses scratch, so the fixed header's fields must all have been read by now. The name
    // is copied below for the same reason.
    AXZIP_RETURN_IF_FAILED(
        source.Fetch(localHeader + kLocalHeaderSize, nameSize + extraSize, scratch, variable));
    out.name.assign(reinterpret_cast<const char*>(variable.data()), nameSize);
    ReadExtraFields(variable.data() + nameSize, extraSize, out, nullptr);
    // For a header at 1,000 with an 8-byte name and 28 bytes of extra fields, the data starts at
    // 1,066.
    out.dataStart = localHeader + kLocalHeaderSize + nameSize + extraSize;
    return Status::kOk;
}

// ReadExtraFields has already replaced saturated sizes for which it found a ZIP64 value, so one
// still at 0xFFFFFFFF is unresolved.
bool NeedsDirectorySizes(const LocalEntry& entry) {
    return (entry.flags & kFlagDataDescriptor) || entry.size == 0xFFFFFFFF || entry.compressedSize == 0xFFFFFFFF;
}

Status TakeSizesFrom(const CentralEntry* central, LocalEntry& entry) {
    if (!central) return Status::kBroken;
    const uint16_t localFlags = entry.flags;
    // Replaces only the shared fields; the name and dataStart stay as the local header gave them.
    // The copied flags may still have the data descriptor bit, so NeedsDirectorySizes can stay
    // true afterwards.
    static_cast<EntryFields&>(entry) = *central;
    // Encryption stated in either header is enough for ExtractEntry to refuse the entry.
    entry.flags |= localFlags & (kFlagEncrypted | kFlagStrongEncryption);
    return Status::kOk;
}

Status ReadLocalEntry(ByteSource& source, uint64_t localHeader, LocalEntry& out) {
    AXZIP_RETURN_IF_FAILED(ReadLocalHeader(source, localHeader, out));
    if (!NeedsDirectorySizes(out)) return Status::kOk;
    CentralDirectory directory;
    // Reads the whole directory for a single entry, so this is done only when the local header
    // does not suffice. The source is taken as an archive from its first byte.
    AXZIP_RETURN_IF_FAILED(ReadCentralDirectory(source, 0, directory));
    return TakeSizesFrom(FindByLocalHeader(directory, localHeader), out);
}

Status ExtractEntry(ByteSource& source, const LocalEntry& entry, OutputSink& sink, const Progress& progress) {
    if (entry.flags & (kFlagEncrypted | kFlagStrongEncryption)) return Status::kUnsupported;
    if (entry.method != kMethodStored && entry.method != kMethodDeflated) return Status::kUnsupported;
    // Checks the whole range before anything is written, so a truncated entry fails with the sink
    // untouched.
    if (!source.Contains(entry.dataStart, entry.compressedSize)) return Status::kBroken;
    // Lets the host cancel before any data is read; for an entry without compressed bytes it is
    // the only progress call.
    if (!progress(0, entry.compressedSize)) return Status::kAborted;
    Unpacker unpacker(source, entry, sink, progress);
    return entry.method == kMethodStored ? unpacker.Stored() : unpacker.Deflated();
}

}  // namespace axzip
