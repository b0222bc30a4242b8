// The exported functions of the ZIP archive plug-in. They turn the calls
// of the plug-in interface into the archive code's reads and writes; no
// exception leaves them.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "code_page_932.h"
#include "entry_record.h"
#include "export_guard.h"
#include "file_source.h"
#include "listing_cache.h"
#include "output_sinks.h"
#include "supported_header.h"
#include "susie_plugin.h"
#include "wide_path.h"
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

// The archive a call names: a file by name (narrow or UTF-16) with the
// offset where the archive begins, or a memory image and its size. The
// interface passes offsets and sizes in a signed LONG_PTR; they are
// unsigned values of the pointer's width.
class ArchiveInput {
public:
    template <typename Char>
    ArchiveInput(const Char* buf, LONG_PTR len, unsigned flag) {
        const auto value = static_cast<uintptr_t>(len);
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
Progress ProgressFor(susie::ProgressCallback callback, LONG_PTR data) {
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

// Where GetFile writes an entry: the folder the caller named, and the last
// element of the entry's safe name, the only part of an archive's name that
// reaches the file system here; in the caller's kind of name, as UTF-16.
struct Destination {
    std::wstring folder;
    bool separated = false;  // the folder ends with a separator
    std::wstring filename;   // empty for a folder entry
};

Destination DestinationOf(const char* folder, const LocalEntry& entry) {
    NameConverter converter;
    SafeName name;
    DescribeName(converter, entry.name, entry.flags, name);
    return {WidePath(folder), EndsWithSeparator(std::string_view(folder)), WidePath(name.filename)};
}

Destination DestinationOf(const wchar_t* folder, const LocalEntry& entry) {
    NameConverter converter;
    SafeNameW name;
    DescribeName(converter, entry.name, entry.flags, name);
    const std::wstring given(folder);
    return {given, EndsWithSeparator(std::u16string(given.begin(), given.end())),
            std::wstring(name.filename, name.filename + std::char_traits<char16_t>::length(name.filename))};
}

Status ExtractToFolder(ByteSource& source, const LocalEntry& entry, const Destination& destination,
                       const Progress& progress) {
    if (destination.filename.empty()) {
        // A folder entry: the folder is the caller's to make. Its data (an
        // empty deflate stream, as some writers give a folder) is still read
        // and checked, so that the result is the one memory output gives. A
        // name that lost every element but still carries data is refused.
        if (entry.size != 0) return Status::kBroken;
        DiscardingSink nothing;
        return ExtractEntry(source, entry, nothing, progress);
    }
    std::wstring target = destination.folder;
    if (!target.empty() && !destination.separated) target += L'\\';
    target += destination.filename;
    if (target.size() >= MAX_PATH) return Status::kWriteError;

    FileSink sink(destination.folder, target);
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

// How much of text fits in limit units without splitting a character.
size_t CharBoundaryPrefix(std::string_view text, size_t limit) { return base::CharBoundaryLength(text, limit); }

size_t CharBoundaryPrefix(std::wstring_view text, size_t limit) {
    size_t end = std::min(text.size(), limit);
    if (end < text.size() && end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
    return end;
}

// GetPluginInfo's item infono into buf, as much as buflen units hold,
// terminated when there is room; the units written.
template <typename Char>
int CopyPluginInfo(std::basic_string_view<Char> text, Char* buf, int buflen) {
    const size_t size = CharBoundaryPrefix(text, static_cast<size_t>(buflen));
    std::copy_n(text.data(), size, buf);
    if (size < static_cast<size_t>(buflen)) buf[size] = 0;
    return static_cast<int>(size);
}

bool ValidInfoRequest(int infono, const void* buf, int buflen) {
    return infono >= 0 && infono < static_cast<int>(std::size(kPluginInfo)) && buf && buflen > 0;
}

int IsZip(void* dw) {
    const susie::SupportedHeader head(dw);
    return head.size() >= kSignatureSize && HasZipSignature(head.data()) ? 1 : 0;
}

// The name a GetFileInfo call looks for, in the listing's index of its kind.
const CentralEntry* FindByName(const Listing& listing, const char* name, bool ignoreCase) {
    return listing.Names().Find(name, ignoreCase);
}

const CentralEntry* FindByName(const Listing& listing, const wchar_t* name, bool ignoreCase) {
    const std::u16string wanted(name, name + std::wcslen(name));
    return listing.WideNames().Find(wanted, ignoreCase);
}

// The bodies of the exports, for either kind of name; Record is the
// record of that kind.
template <typename Record, typename Char>
int ListArchive(const Char* buf, LONG_PTR len, unsigned flag, HLOCAL* lphInf) {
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
        if (count >= SIZE_MAX / sizeof(Record)) return Status::kNoMemory;
        base::UniqueLocal table(LocalAlloc(LMEM_FIXED, (count + 1) * sizeof(Record)));
        if (!table) return Status::kNoMemory;
        auto* records = static_cast<Record*>(table.get());
        RecordMaker maker;
        for (size_t i = 0; i < count; ++i) {
            maker.FillName(directory.entries[i], records[i]);
            maker.FillDetails(directory.entries[i], records[i]);
        }
        records[count] = Record{};
        *lphInf = table.release();
        return Status::kOk;
    });
}

template <typename Record, typename Char>
int FindFileInfo(const Char* buf, LONG_PTR len, const Char* filename, unsigned flag, Record* lpInfo) {
    return susie::GuardedExport([&] {
        if (!filename || !lpInfo) return Status::kInternalError;
        ArchiveInput input(buf, len, flag);
        std::shared_ptr<const Listing> listing;
        AXZIP_RETURN_IF_FAILED(ReadListing(input, listing));

        const CentralEntry* entry = FindByName(*listing, filename, (flag & kIgnoreCase) != 0);
        if (!entry) return Status::kNotFound;
        RecordMaker maker;
        Record record{};
        maker.FillName(*entry, record);
        maker.FillDetails(*entry, record);
        *lpInfo = record;
        return Status::kOk;
    });
}

template <typename Char>
int ExtractFile(const Char* src, LONG_PTR len, Char* dest, unsigned flag, susie::ProgressCallback progress,
                LONG_PTR lData) {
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
        return ExtractToFolder(input.source(), entry, DestinationOf(dest, entry), callback);
    });
}

}  // namespace

extern "C" {

__declspec(dllexport) int __stdcall GetPluginInfo(int infono, LPSTR buf, int buflen) {
    if (!ValidInfoRequest(infono, buf, buflen)) return 0;
    return CopyPluginInfo(std::string_view(kPluginInfo[infono]), buf, buflen);
}

__declspec(dllexport) int __stdcall GetPluginInfoW(int infono, LPWSTR buf, int buflen) {
    return susie::GuardedExport([&] {
        if (!ValidInfoRequest(infono, buf, buflen)) return 0;
        // The texts are code page 932, as the narrow export gives them.
        NameConverter converter;
        const std::u16string_view text = converter.Utf16FromCp932(kPluginInfo[infono]);
        const std::wstring wide(text.begin(), text.end());
        return CopyPluginInfo(std::wstring_view(wide), buf, buflen);
    });
}

__declspec(dllexport) int __stdcall IsSupported(LPCSTR, void* dw) {
    return IsZip(dw);
}

__declspec(dllexport) int __stdcall IsSupportedW(LPCWSTR, void* dw) {
    return IsZip(dw);
}

__declspec(dllexport) int __stdcall GetArchiveInfo(LPCSTR buf, LONG_PTR len, unsigned flag, HLOCAL* lphInf) {
    return ListArchive<susie::FileEntryRecord>(buf, len, flag, lphInf);
}

__declspec(dllexport) int __stdcall GetArchiveInfoW(LPCWSTR buf, LONG_PTR len, unsigned flag, HLOCAL* lphInf) {
    return ListArchive<susie::FileEntryRecordW>(buf, len, flag, lphInf);
}

__declspec(dllexport) int __stdcall GetFileInfo(LPCSTR buf, LONG_PTR len, LPCSTR filename, unsigned flag,
                                                susie::FileEntryRecord* lpInfo) {
    return FindFileInfo(buf, len, filename, flag, lpInfo);
}

__declspec(dllexport) int __stdcall GetFileInfoW(LPCWSTR buf, LONG_PTR len, LPCWSTR filename, unsigned flag,
                                                 susie::FileEntryRecordW* lpInfo) {
    return FindFileInfo(buf, len, filename, flag, lpInfo);
}

__declspec(dllexport) int __stdcall GetFile(LPCSTR src, LONG_PTR len, LPSTR dest, unsigned flag,
                                            susie::ProgressCallback progress, LONG_PTR lData) {
    return ExtractFile(src, len, dest, flag, progress, lData);
}

__declspec(dllexport) int __stdcall GetFileW(LPCWSTR src, LONG_PTR len, LPWSTR dest, unsigned flag,
                                             susie::ProgressCallback progress, LONG_PTR lData) {
    return ExtractFile(src, len, dest, flag, progress, lData);
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&GetPluginInfo), susie::GetPluginInfoFn>);
static_assert(std::is_same_v<decltype(&IsSupported), susie::IsSupportedFn>);
static_assert(std::is_same_v<decltype(&GetArchiveInfo), susie::GetArchiveInfoFn>);
static_assert(std::is_same_v<decltype(&GetFileInfo), susie::GetFileInfoFn>);
static_assert(std::is_same_v<decltype(&GetFile), susie::GetFileFn>);
static_assert(std::is_same_v<decltype(&GetPluginInfoW), susie::GetPluginInfoWFn>);
static_assert(std::is_same_v<decltype(&IsSupportedW), susie::IsSupportedWFn>);
static_assert(std::is_same_v<decltype(&GetArchiveInfoW), susie::GetArchiveInfoWFn>);
static_assert(std::is_same_v<decltype(&GetFileInfoW), susie::GetFileInfoWFn>);
static_assert(std::is_same_v<decltype(&GetFileW), susie::GetFileWFn>);
