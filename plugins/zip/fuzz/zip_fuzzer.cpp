// libFuzzer target of the archive code: lists the input as an archive,
// describes every entry as a record would, unpacks the entries by their
// local headers (from the whole image and from an image that starts at the
// header, as the two kinds of input give them), checks what the plug-in
// promises about names, and compares the unpacked bytes with those of a
// second reader (minizip).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "directory_index.h"
#include "entry_description.h"
#include "entry_name.h"
#include "second_reader.h"
#include "zip_directory.h"
#include "zip_entry_data.h"

using namespace axzip;

namespace {

constexpr size_t kMaxEntriesUnpacked = 32;
// A small input can state and deliver megabytes; past this an entry is
// left uncompared, to keep the runs fast.
constexpr size_t kMaxComparedBytes = 8 << 20;

class CountingSink final : public OutputSink {
public:
    Status Write(std::span<const uint8_t> bytes) override {
        total += bytes.size();
        return Status::kOk;
    }
    uint64_t total = 0;
};

class CollectingSink final : public OutputSink {
public:
    Status Write(std::span<const uint8_t> more) override {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return Status::kOk;
    }
    std::vector<uint8_t> bytes;
};

bool Proceed(uint64_t, uint64_t) {
    return true;
}

// Stops the run on a broken promise, saying which one.
#define Require(condition) RequireAt((condition), #condition, __LINE__)
void RequireAt(bool condition, const char* text, int line) {
    if (condition) return;
    std::fprintf(stderr, "zip_fuzzer.cpp:%d: %s\n", line, text);
    std::abort();
}

// Splits a code page 932 text at its separators, stepping over
// double-byte characters, whose second byte may be a backslash.
std::vector<std::string_view> Elements(std::string_view text, bool& endsWithSeparator) {
    std::vector<std::string_view> elements;
    size_t start = 0;
    endsWithSeparator = false;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (IsLeadByte(c) && i + 1 < text.size()) {
            i += 2;
            endsWithSeparator = false;
            continue;
        }
        Require(c >= 0x20 && std::strchr("<>:\"|?*/", c) == nullptr && !IsLeadByte(c));
        endsWithSeparator = c == '\\';
        if (endsWithSeparator) {
            elements.push_back(text.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    if (start < text.size()) elements.push_back(text.substr(start));
    return elements;
}

void CheckElement(std::string_view element) {
    Require(!element.empty() && element != "." && element != "..");
    Require(element.back() != '.' && element.back() != ' ');
}

// The names that reach a record or the file system: terminated, without a
// drive, stream or dot element; the path folders each ending in a
// separator, the file name a single element.
void CheckSafe(const SafeName& name) {
    Require(std::memchr(name.path, 0, sizeof name.path) != nullptr);
    Require(std::memchr(name.filename, 0, sizeof name.filename) != nullptr);
    bool separatorLast = false;
    const auto folders = Elements(name.path, separatorLast);
    Require(folders.empty() || separatorLast);
    for (std::string_view folder : folders) CheckElement(folder);
    Require(EndsWithSeparator(name.path) == !folders.empty());
    const auto file = Elements(name.filename, separatorLast);
    Require(file.size() <= 1 && !separatorLast);
    if (!file.empty()) CheckElement(file[0]);
    const std::string whole = std::string(name.path) + name.filename;
    Require(SameEntryName(whole, whole, false) && SameEntryName(whole, whole, true));
}

void Unpack(ByteSource& source, uint64_t header) {
    LocalEntry entry;
    if (ReadLocalEntry(source, header, entry) != Status::kOk) return;
    CountingSink sink;
    const Status status = ExtractEntry(source, entry, sink, Proceed);
    Require(sink.total <= entry.size);
    Require(status != Status::kOk || sink.total == entry.size);
    NameConverter converter;
    SafeName name;
    DescribeName(converter, entry.name, entry.flags, name);
    CheckSafe(name);
}

std::string SafeFullName(NameConverter& converter, const CentralEntry& entry) {
    SafeName name;
    DescribeName(converter, entry.name, entry.flags, name);
    return std::string(name.path) + name.filename;
}

// The indices find what a pass over the entries finds: the first entry by
// local header, and the first by name, with and without case, for each
// entry's own name and for it with its letters' case swapped.
void CheckIndices(const CentralDirectory& directory) {
    const HeaderIndex headers(directory);
    const NameIndex names(directory);
    NameConverter converter;
    std::vector<std::string> all;
    for (const CentralEntry& entry : directory.entries) all.push_back(SafeFullName(converter, entry));
    auto firstByName = [&](std::string_view wanted, bool ignoreCase) -> const CentralEntry* {
        for (size_t i = 0; i < all.size(); ++i) {
            if (SameEntryName(all[i], wanted, ignoreCase)) return &directory.entries[i];
        }
        return nullptr;
    };
    for (size_t i = 0; i < directory.entries.size() && i < kMaxEntriesUnpacked; ++i) {
        const CentralEntry& entry = directory.entries[i];
        if (entry.localHeader >= 0) {
            const auto header = static_cast<uint64_t>(entry.localHeader);
            Require(headers.Find(header) == FindByLocalHeader(directory, header));
        }
        std::string swapped = all[i];
        for (char& c : swapped) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            else if (c == '\\') c = '/';
        }
        for (const std::string& wanted : {all[i], swapped}) {
            for (bool ignoreCase : {false, true}) {
                Require(names.Find(wanted, ignoreCase) == firstByName(wanted, ignoreCase));
            }
        }
    }
}

bool Readable(const EntryFields& fields) {
    return (fields.method == kMethodStored || fields.method == kMethodDeflated) &&
           !(fields.flags & (kFlagEncrypted | kFlagStrongEncryption));
}

// An entry that the second reader unpacks whole, with the stated size and
// CRC, was stored that way by its writer: the archive code must give the
// same bytes from the entry's local header. The two are matched by where the
// entry's data begins and by its stated sizes and CRC, since an ambiguous
// image (two end records, an entry named twice) can lead them to different
// directories. Left out are the entries the archive code declines on
// purpose: methods other than stored and deflated, encryption in either
// header (minizip looks only at the directory's flags), and a local header
// that states other sizes or another CRC than the directory (minizip goes by
// the directory, the archive code by the local header, since memory input
// to GetFile begins there).
void CompareWithSecondReader(std::span<const uint8_t> bytes, const CentralDirectory& directory) {
    MemorySource image(bytes);
    const auto readings = fuzz::ReadWithMinizip(bytes, kMaxEntriesUnpacked, kMaxComparedBytes);
    for (size_t i = 0; i < directory.entries.size() && i < kMaxEntriesUnpacked; ++i) {
        const CentralEntry& entry = directory.entries[i];
        LocalEntry local;
        if (entry.localHeader < 0 || !Readable(entry) ||
            ReadLocalEntry(image, static_cast<uint64_t>(entry.localHeader), local) != Status::kOk ||
            !Readable(local) || local.size != entry.size || local.compressedSize != entry.compressedSize ||
            local.crc != entry.crc) {
            continue;
        }
        for (const fuzz::SecondReading& other : readings) {
            if (!other.extracted || other.dataStart != local.dataStart || other.size != local.size ||
                other.compressedSize != local.compressedSize || other.crc != local.crc) {
                continue;
            }
            CollectingSink sink;
            Require(ExtractEntry(image, local, sink, Proceed) == Status::kOk);
            Require(sink.bytes == other.bytes);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    MemorySource image(bytes);

    CentralDirectory directory;
    if (ReadCentralDirectory(image, 0, directory) == Status::kOk) {
        const bool inside = CheckEntriesInside(directory, 0) == Status::kOk;
        NameConverter converter;
        size_t unpacked = 0;
        for (const CentralEntry& entry : directory.entries) {
            SafeName name;
            DescribeName(converter, entry.name, entry.flags, name);
            CheckSafe(name);
            unsigned char method[8];
            MethodText(entry.method, method);
            Require(method[0] != 0);
            (void)EntryTimestamp(entry);
            if (!inside || unpacked++ >= kMaxEntriesUnpacked) continue;
            const auto header = static_cast<uint64_t>(entry.localHeader);
            Unpack(image, header);
            MemorySource fromHeader(bytes.subspan(static_cast<size_t>(header)));
            Unpack(fromHeader, 0);
        }
        CompareWithSecondReader(bytes, directory);
        CheckIndices(directory);
    }
    Unpack(image, 0);

    // The input as a name of its own.
    SafeName name;
    MakeSafeName(std::string_view(reinterpret_cast<const char*>(data), size), name);
    CheckSafe(name);
    return 0;
}
