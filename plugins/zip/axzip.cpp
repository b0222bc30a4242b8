// The exported functions of the ZIP archive plug-in. They turn the calls
// of the plug-in interface into the archive code's reads and writes; no
// exception leaves them.
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

#include "code_page_932.h"
#include "entry_record.h"
#include "export_guard.h"
#include "file_source.h"
#include "listing_cache.h"
#include "output_sinks.h"
#include "supported_header.h"
#include "susie_plugin.h"
#include "zip_directory.h"
#include "zip_entry_data.h"

using namespace axzip;

namespace {

static_assert(static_cast<int>(Status::kAborted) == susie::kAborted);
static_assert(static_cast<int>(Status::kUnsupported) == susie::kUnsupportedFormat);
static_assert(static_cast<int>(Status::kBroken) == susie::kBrokenData);
static_assert(static_cast<int>(Status::kNoMemory) == susie::kNoMemory);
static_assert(static_cast<int>(Status::kReadError) == susie::kReadError);
static_assert(static_cast<int>(Status::kInternalError) == susie::kInternalError);
static_assert(static_cast<int>(Status::kWriteError) == susie::kWriteError);
static_assert(static_cast<int>(Status::kNotFound) == susie::kEndOfFile);

// GetPluginInfo's texts by number: the type, the description, then pairs
// of a file pattern and its description.
constexpr const char* kPluginInfo[] = {"00AM", "ZIP archive plug-in for Tarnwick", "*.zip", "ZIP ファイル"};

constexpr unsigned kIgnoreCase = 0x80;  // GetFileInfo: compare names ignoring case

// The archive a call names: a file by name with the offset where the
// archive begins, or a memory image and its size. The interface passes
// offsets and sizes in a signed long; they are unsigned 32-bit values.
class ArchiveInput {
public:
    ArchiveInput(LPCSTR buf, long len, unsigned flag) {
        const auto value = static_cast<uint32_t>(len);
        if (!buf) {
            status_ = Status::kInternalError;
        } else if (flag & susie::kInputMemory) {
            memory_.emplace(std::span(reinterpret_cast<const uint8_t*>(buf), value));
        } else {
            file_.emplace(buf);
            offset_ = value;
            if (!file_->IsOpen()) status_ = Status::kReadError;
        }
    }

    Status status() const { return status_; }
    ByteSource& source() { return memory_ ? static_cast<ByteSource&>(*memory_) : *file_; }
    // The file, or null for memory input.
    const FileSource* file() const { return file_ ? &*file_ : nullptr; }
    // Where the archive begins in a file; 0 for memory.
    uint64_t offset() const { return offset_; }

private:
    Status status_ = Status::kOk;
    std::optional<MemorySource> memory_;
    std::optional<FileSource> file_;
    uint64_t offset_ = 0;
};

// The directory of the archive that begins at archiveStart. A file's is
// the one kept from an earlier call when the file is still the version it
// was read from; otherwise it is read, and kept. A memory image's is read
// every time: nothing tells whether the bytes behind a pointer changed.
Status ObtainListing(ArchiveInput& input, uint64_t archiveStart, std::shared_ptr<const Listing>& out) {
    AXZIP_RETURN_IF_FAILED(input.status());
    FileVersion version;
    const bool keepable = input.file() && input.file()->Version(archiveStart, version);
    if (keepable && (out = FindListing(version))) return Status::kOk;
    auto listing = std::make_shared<Listing>();
    AXZIP_RETURN_IF_FAILED(ReadCentralDirectory(input.source(), archiveStart, listing->directory));
    listing->inside = CheckEntriesInside(listing->directory, archiveStart);
    if (keepable) KeepListing(version, listing);
    out = std::move(listing);
    return Status::kOk;
}

// The directory for a listing or a search by name.
Status ReadListing(ArchiveInput& input, std::shared_ptr<const Listing>& out) {
    AXZIP_RETURN_IF_FAILED(ObtainListing(input, input.offset(), out));
    return out->inside;
}

// The entry whose local header lies at header. A file's directory, when the
// header leaves the sizes to it, is searched as the source's own from its
// start, as ReadLocalEntry searches a memory image.
Status ReadEntry(ArchiveInput& input, uint64_t header, LocalEntry& entry) {
    AXZIP_RETURN_IF_FAILED(input.status());
    if (!input.file()) return ReadLocalEntry(input.source(), header, entry);
    AXZIP_RETURN_IF_FAILED(ReadLocalHeader(input.source(), header, entry));
    if (!NeedsDirectorySizes(entry)) return Status::kOk;
    std::shared_ptr<const Listing> listing;
    AXZIP_RETURN_IF_FAILED(ObtainListing(input, 0, listing));
    return TakeSizesFrom(listing->Headers().Find(header), entry);
}

// The caller's progress callback, with 64-bit counts scaled into its ints.
Progress ProgressFor(susie::ProgressCallback callback, long data) {
    return [callback, data](uint64_t done, uint64_t total) {
        if (!callback) return true;
        while (total > 0x7FFFFFFF) {
            total >>= 1;
            done >>= 1;
        }
        return callback(static_cast<int>(done), static_cast<int>(total), data) == 0;
    };
}

Status ExtractToMemory(ByteSource& source, const LocalEntry& entry, HLOCAL* out, const Progress& progress) {
    LocalMemorySink sink(entry.size, entry.compressedSize);
    AXZIP_RETURN_IF_FAILED(ExtractEntry(source, entry, sink, progress));
    *out = sink.Release();
    return *out ? Status::kOk : Status::kNoMemory;
}

// Writes the entry into folder under the last element of its safe name, the
// only part of an archive's name that reaches the file system here.
Status ExtractToFolder(ByteSource& source, const LocalEntry& entry, const char* folder,
                       const Progress& progress) {
    NameConverter converter;
    SafeName name;
    DescribeName(converter, entry.name, entry.flags, name);
    if (name.filename[0] == '\0') {
        // A folder entry: the folder is the caller's to make. Its data (an
        // empty deflate stream, as some writers give a folder) is still read
        // and checked, so that the result is the one memory output gives. A
        // name that lost every element but still carries data is refused.
        if (entry.size != 0) return Status::kBroken;
        DiscardingSink nothing;
        return ExtractEntry(source, entry, nothing, progress);
    }
    std::string target = folder;
    if (!target.empty() && !EndsWithSeparator(target)) target += '\\';
    target += name.filename;
    if (target.size() >= MAX_PATH) return Status::kWriteError;

    FileSink sink(folder, target);
    if (!sink.IsOpen()) return Status::kWriteError;
    AXZIP_RETURN_IF_FAILED(ExtractEntry(source, entry, sink, progress));
    return sink.Keep(EntryTimestamp(entry));
}

constexpr DWORD kSignatureSize = 4;

// A local header first, or the end record of an archive without entries.
bool HasZipSignature(const unsigned char* head) {
    return std::memcmp(head, "PK\x03\x04", kSignatureSize) == 0 ||
           std::memcmp(head, "PK\x05\x06", kSignatureSize) == 0;
}

}  // namespace

extern "C" {

__declspec(dllexport) int __stdcall GetPluginInfo(int infono, LPSTR buf, int buflen) {
    if (infono < 0 || infono >= static_cast<int>(std::size(kPluginInfo)) || !buf || buflen <= 0) return 0;
    const char* text = kPluginInfo[infono];
    const size_t size = base::CharBoundaryLength(text, static_cast<size_t>(buflen));
    std::memcpy(buf, text, size);
    if (size < static_cast<size_t>(buflen)) buf[size] = '\0';
    return static_cast<int>(size);
}

__declspec(dllexport) int __stdcall IsSupported(LPCSTR, void* dw) {
    const susie::SupportedHeader head(dw);
    return head.size() >= kSignatureSize && HasZipSignature(head.data()) ? 1 : 0;
}

__declspec(dllexport) int __stdcall GetArchiveInfo(LPCSTR buf, long len, unsigned flag, HLOCAL* lphInf) {
    return susie::GuardedExport([&] {
        if (!lphInf) return Status::kInternalError;
        *lphInf = nullptr;
        ArchiveInput input(buf, len, flag);
        std::shared_ptr<const Listing> listing;
        AXZIP_RETURN_IF_FAILED(ReadListing(input, listing));
        const CentralDirectory& directory = listing->directory;

        // One block for the whole table, ended by a record of zeros. Filling
        // writes every byte of the other records, so only that one is cleared.
        const size_t count = directory.entries.size();
        if (count >= SIZE_MAX / sizeof(susie::FileEntryRecord)) return Status::kNoMemory;
        base::UniqueLocal table(LocalAlloc(LMEM_FIXED, (count + 1) * sizeof(susie::FileEntryRecord)));
        if (!table) return Status::kNoMemory;
        auto* records = static_cast<susie::FileEntryRecord*>(table.get());
        RecordMaker maker;
        for (size_t i = 0; i < count; ++i) {
            maker.FillName(directory.entries[i], records[i]);
            maker.FillDetails(directory.entries[i], records[i]);
        }
        records[count] = susie::FileEntryRecord{};
        *lphInf = table.release();
        return Status::kOk;
    });
}

__declspec(dllexport) int __stdcall GetFileInfo(LPCSTR buf, long len, LPCSTR filename, unsigned flag,
                                                susie::FileEntryRecord* lpInfo) {
    return susie::GuardedExport([&] {
        if (!filename || !lpInfo) return Status::kInternalError;
        ArchiveInput input(buf, len, flag);
        std::shared_ptr<const Listing> listing;
        AXZIP_RETURN_IF_FAILED(ReadListing(input, listing));

        const CentralEntry* entry = listing->Names().Find(filename, (flag & kIgnoreCase) != 0);
        if (!entry) return Status::kNotFound;
        RecordMaker maker;
        susie::FileEntryRecord record{};
        maker.FillName(*entry, record);
        maker.FillDetails(*entry, record);
        *lpInfo = record;
        return Status::kOk;
    });
}

__declspec(dllexport) int __stdcall GetFile(LPCSTR src, long len, LPSTR dest, unsigned flag,
                                            susie::ProgressCallback progress, long lData) {
    return susie::GuardedExport([&] {
        if (!dest) return Status::kInternalError;
        if (flag & susie::kOutputMemory) *reinterpret_cast<HLOCAL*>(dest) = nullptr;
        // Memory input starts at the entry's local header; file input names
        // the archive and the header's offset in it.
        ArchiveInput input(src, len, flag & susie::kInputMemory);
        const uint64_t header = (flag & susie::kInputMemory) ? 0 : input.offset();
        LocalEntry entry;
        AXZIP_RETURN_IF_FAILED(ReadEntry(input, header, entry));
        const Progress callback = ProgressFor(progress, lData);
        if (flag & susie::kOutputMemory) {
            return ExtractToMemory(input.source(), entry, reinterpret_cast<HLOCAL*>(dest), callback);
        }
        return ExtractToFolder(input.source(), entry, dest, callback);
    });
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&GetPluginInfo), susie::GetPluginInfoFn>);
static_assert(std::is_same_v<decltype(&IsSupported), susie::IsSupportedFn>);
static_assert(std::is_same_v<decltype(&GetArchiveInfo), susie::GetArchiveInfoFn>);
static_assert(std::is_same_v<decltype(&GetFileInfo), susie::GetFileInfoFn>);
static_assert(std::is_same_v<decltype(&GetFile), susie::GetFileFn>);
