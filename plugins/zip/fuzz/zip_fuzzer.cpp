// libFuzzer target of the archive code: lists the input as an archive,
// describes every entry as a record would, unpacks the entries by their
// local headers (from the whole image and from an image that starts at the
// header, as the two kinds of input give them), checks what the plug-in
// promises about names, and compares the unpacked bytes with those of a
// second reader (minizip).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "byte_source.h"
#include "device_names.h"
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

// The same promises of a UTF-16 name, which may hold any character but the
// forbidden ones, and no surrogate without its partner.
std::vector<std::u16string_view> ElementsW(std::u16string_view text, bool& endsWithSeparator) {
    std::vector<std::u16string_view> elements;
    size_t start = 0;
    endsWithSeparator = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            Require(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF);
            ++i;
            endsWithSeparator = false;
            continue;
        }
        Require(c >= 0x20 && c != 0x7F && !(c >= 0xDC00 && c <= 0xDFFF) &&
                (c >= 0x80 || std::strchr("<>:\"|?*/", static_cast<char>(c)) == nullptr));
        endsWithSeparator = c == u'\\';
        if (endsWithSeparator) {
            elements.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size()) elements.push_back(text.substr(start));
    return elements;
}

void CheckElementW(std::u16string_view element) {
    Require(!element.empty() && element != u"." && element != u"..");
    Require(element.back() != u'.' && element.back() != u' ');
    Require(!base::IsDeviceName(element));
}

void CheckSafe(const SafeNameW& name) {
    const auto end = [](const char16_t* field) { return std::find(field, field + kNameFieldSize, u'\0'); };
    Require(end(name.path) != name.path + kNameFieldSize);
    Require(end(name.filename) != name.filename + kNameFieldSize);
    const std::u16string_view path(name.path, end(name.path) - name.path);
    const std::u16string_view filename(name.filename, end(name.filename) - name.filename);
    bool separatorLast = false;
    const auto folders = ElementsW(path, separatorLast);
    Require(folders.empty() || separatorLast);
    for (std::u16string_view folder : folders) CheckElementW(folder);
    Require(EndsWithSeparator(path) == !folders.empty());
    const auto file = ElementsW(filename, separatorLast);
    Require(file.size() <= 1 && !separatorLast);
    if (!file.empty()) CheckElementW(file[0]);
    const std::u16string whole = std::u16string(path) + std::u16string(filename);
    Require(SameEntryName(whole, whole, false) && SameEntryName(whole, whole, true));
}

// Both kinds of name an entry's records show.
void CheckNames(NameConverter& converter, const EntryFields& entry, std::string_view rawName) {
    SafeName name;
    DescribeName(converter, rawName, entry.flags, name);
    CheckSafe(name);
    SafeNameW wide;
    DescribeName(converter, rawName, entry.flags, wide);
    CheckSafe(wide);
}

void Unpack(ByteSource& source, uint64_t header) {
    LocalEntry entry;
    if (ReadLocalEntry(source, header, entry) != Status::kOk) return;
    CountingSink sink;
    const Status status = ExtractEntry(source, entry, sink, Proceed);
    Require(sink.total <= entry.size);
    Require(status != Status::kOk || sink.total == entry.size);
    NameConverter converter;
    CheckNames(converter, entry, entry.name);
}

template <typename Char>
std::basic_string<Char> SafeFullName(NameConverter& converter, const CentralEntry& entry) {
    std::conditional_t<std::is_same_v<Char, char>, SafeName, SafeNameW> name;
    DescribeName(converter, entry.name, entry.flags, name);
    return std::basic_string<Char>(name.path) + name.filename;
}

// The name index of one kind finds what a pass over the entries finds: the
// first by name, with and without case, for each entry's own name and for
// it with its letters' case swapped.
template <typename Char>
void CheckNameIndex(const CentralDirectory& directory) {
    const BasicNameIndex<Char> names(directory);
    NameConverter converter;
    std::vector<std::basic_string<Char>> all;
    for (const CentralEntry& entry : directory.entries) all.push_back(SafeFullName<Char>(converter, entry));
    auto firstByName = [&](std::basic_string_view<Char> wanted, bool ignoreCase) -> const CentralEntry* {
        for (size_t i = 0; i < all.size(); ++i) {
            if (SameEntryName(std::basic_string_view<Char>(all[i]), wanted, ignoreCase)) return &directory.entries[i];
        }
        return nullptr;
    };
    for (size_t i = 0; i < directory.entries.size() && i < kMaxEntriesUnpacked; ++i) {
        std::basic_string<Char> swapped = all[i];
        for (Char& c : swapped) {
            if (c >= 'a' && c <= 'z') c = static_cast<Char>(c - 'a' + 'A');
            else if (c >= 'A' && c <= 'Z') c = static_cast<Char>(c - 'A' + 'a');
            else if (c == '\\') c = '/';
        }
        for (const std::basic_string<Char>& wanted : {all[i], swapped}) {
            for (bool ignoreCase : {false, true}) {
                Require(names.Find(wanted, ignoreCase) == firstByName(wanted, ignoreCase));
            }
        }
    }
}

// The indices find what a pass over the entries finds: the first entry by
// local header, and the first by either kind of name.
void CheckIndices(const CentralDirectory& directory) {
    const HeaderIndex headers(directory);
    for (size_t i = 0; i < directory.entries.size() && i < kMaxEntriesUnpacked; ++i) {
        const CentralEntry& entry = directory.entries[i];
        if (entry.localHeader >= 0) {
            const auto header = static_cast<uint64_t>(entry.localHeader);
            Require(headers.Find(header) == FindByLocalHeader(directory, header));
        }
    }
    CheckNameIndex<char>(directory);
    CheckNameIndex<char16_t>(directory);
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
            CheckNames(converter, entry, entry.name);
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

    // The input as a name of its own, in code page 932 and as UTF-16 units.
    SafeName name;
    MakeSafeName(std::string_view(reinterpret_cast<const char*>(data), size), name);
    CheckSafe(name);
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    SafeNameW wide;
    MakeSafeName(units, wide);
    CheckSafe(wide);
    return 0;
}
