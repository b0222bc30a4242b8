/*
 * Reads a DLL's headers and export table straight from the file into PluginFacts, and turns export
 * bits and load problems into text. ReadPluginFile goes from the DOS header to the PE headers, the
 * section table and the export names; Sections turns addresses of the loaded image into file
 * offsets, and FileReader refuses reads past the end. Later steps rely on fields that earlier ones
 * have checked, so their order matters. The bits collected with ExportBit go to MissingExports,
 * which finds what the file lacks to be a plug-in.
 */
#include "plugin_facts.h"

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "susie_plugin.h"
#include "system_error.h"
#include "unique_handle.h"

namespace core {
namespace {

// A file read at offsets, each read checked against the file's size.
class FileReader {
public:
    // Write access is not shared, so the file cannot be opened for writing meanwhile and the size
    // taken here stays right for the later reads.
    explicit FileReader(const std::string& path)
        : file_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (!file_) {
            error_ = GetLastError();
            return;
        }
        LARGE_INTEGER size = {};
        if (!GetFileSizeEx(file_.get(), &size)) {
            error_ = GetLastError();
            file_.reset();
            return;
        }
        size_ = static_cast<uint64_t>(size.QuadPart);
    }
    bool IsOpen() const { return static_cast<bool>(file_); }
    DWORD Error() const { return error_; }

    bool Read(uint64_t offset, void* buffer, uint32_t bytes) const {
        // Written as a subtraction because offset + bytes could wrap. With size 100 and offset 90,
        // 10 bytes pass and 11 do not.
        if (offset > size_ || bytes > size_ - offset) return false;
        // The offset travels in the OVERLAPPED, so reads need no seek and can come in any order.
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD read = 0;
        return ReadFile(file_.get(), buffer, bytes, &read, &at) && read == bytes;
    }
    template <typename T>
    bool Read(uint64_t offset, T& value) const {
        return Read(offset, &value, sizeof value);
    }

private:
    base::UniqueFile file_;
    DWORD error_ = 0;
    uint64_t size_ = 0;
};

constexpr uint32_t kMostSections = 96;  // the loader's own limit
// Checked before the count is multiplied by 4, which could otherwise wrap in 32 bits, and before
// the name table is allocated.
constexpr uint32_t kMostExportNames = 65536;
// The length of "ConfigurationDlg". A longer name in kKnownExports needs this raised, since names
// are read only one byte further.
constexpr size_t kLongestKnownExport = 16;

struct Sections {
    IMAGE_SECTION_HEADER table[kMostSections];
    uint32_t count = 0;

    // The file offset of bytes bytes at rva, when one section's raw data
    // holds them all.
    bool FileOffset(uint32_t rva, uint32_t bytes, uint64_t* offset) const {
        for (uint32_t i = 0; i < count; ++i) {
            const IMAGE_SECTION_HEADER& s = table[i];
            if (rva < s.VirtualAddress) continue;
            const uint32_t into = rva - s.VirtualAddress;
            // Measured against the raw size, as bytes past it exist only in memory. With
            // VirtualAddress 0x2000 and 0x400 raw bytes at file offset 0x600, the address 0x2010
            // gives 0x610, and at most 0x3F0 bytes fit.
            if (into >= s.SizeOfRawData || bytes > s.SizeOfRawData - into) continue;
            *offset = static_cast<uint64_t>(s.PointerToRawData) + into;
            return true;
        }
        return false;
    }
};

// The required exports an image or an archive plug-in lacks, as names; the
// kind whose exports the file has more of is the one it means to be.
std::string MissingExports(uint32_t exports) {
    auto missing = [&](std::initializer_list<const char*> names) {
        std::string text;
        for (const char* name : names) {
            if (!(exports & ExportBit(name))) text += (text.empty() ? "" : ", ") + std::string(name);
        }
        return text;
    };
    const std::string base = missing({susie::kExportGetPluginInfo, susie::kExportIsSupported});
    const std::string image = missing({susie::kExportGetPictureInfo, susie::kExportGetPicture});
    const std::string archive =
        missing({susie::kExportGetArchiveInfo, susie::kExportGetFile, susie::kExportGetFileInfo});
    if (image.empty() || archive.empty()) return base;
    // A single archive export decides for the archive kind, even beside image ones. A file with
    // none of either gets the names an image plug-in needs.
    const bool archiveLike = exports & (ExportBit(susie::kExportGetArchiveInfo) | ExportBit(susie::kExportGetFile) |
                                        ExportBit(susie::kExportGetFileInfo));
    const std::string& kind = archiveLike ? archive : image;
    return base.empty() ? kind : base + ", " + kind;
}

}  // namespace

// The bit is the name's place in kKnownExports: GetPicture, fourth there, is 0x8. Reordering the
// array changes the meaning of masks made before.
uint32_t ExportBit(const char* name) {
    if (!name) return 0;
    for (size_t i = 0; i < kKnownExportCount; ++i) {
        if (std::strcmp(kKnownExports[i], name) == 0) return 1u << i;
    }
    return 0;
}

std::string ExportNames(uint32_t exports) {
    std::string names;
    for (size_t i = 0; i < kKnownExportCount; ++i) {
        if (exports & (1u << i)) names += (names.empty() ? "" : " ") + std::string(kKnownExports[i]);
    }
    return names;
}

std::string LoadProblemText(LoadProblem problem, const std::string& detail) {
    auto with = [&](const char* text) { return detail.empty() ? std::string(text) : text + (": " + detail); };
    switch (problem) {
    case LoadProblem::kNone: return {};
    case LoadProblem::kUnreadable: return with("ファイルが読めません");
    case LoadProblem::kNotDll: return "DLL ではありません";
    case LoadProblem::kOtherMachine: return with("このプログラムでは動かない DLL です");
    case LoadProblem::kMissingExport: return with("必要な関数がありません");
    case LoadProblem::kLoadFailed: return with("読み込めません");
    case LoadProblem::kOtherType: return with("画像 (00IN) でも書庫 (00AM) でもありません");
    case LoadProblem::kFailedInLoad: return with("読み込み中に異常終了しました");
    }
    return {};
}

PluginFacts ReadPluginFile(const std::string& path) {
    PluginFacts facts;
    FileReader file(path);
    if (!file.IsOpen()) {
        facts.problem = LoadProblem::kUnreadable;
        facts.problemDetail = SystemErrorText(file.Error());
        return facts;
    }
    // Set ahead, so that the plain early returns below report it.
    facts.problem = LoadProblem::kNotDll;

    IMAGE_DOS_HEADER dos = {};
    // e_lfanew is signed; a negative one is refused before the cast would make it a huge offset.
    if (!file.Read(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0) return facts;
    const uint64_t pe = static_cast<uint32_t>(dos.e_lfanew);
    DWORD signature = 0;
    IMAGE_FILE_HEADER header = {};
    if (!file.Read(pe, signature) || signature != IMAGE_NT_SIGNATURE || !file.Read(pe + 4, header)) return facts;
    if (!(header.Characteristics & IMAGE_FILE_DLL)) return facts;

    // With e_lfanew 0x80 the signature is at 0x80, the 20-byte file header at 0x84 and the
    // optional header at 0x98. pe has 64 bits, so these sums cannot wrap.
    const uint64_t optional = pe + 4 + sizeof header;
    WORD magic = 0;
    if (!file.Read(optional, magic)) return facts;
    // Where the data directories begin in each kind of optional header, and
    // the count of them before that.
    uint32_t directories = 0, countAt = 0;
    if (header.Machine == IMAGE_FILE_MACHINE_I386 && magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        facts.bits = 32;
        countAt = offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes);
        directories = offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
    } else if (header.Machine == IMAGE_FILE_MACHINE_AMD64 && magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        facts.bits = 64;
        countAt = offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes);
        directories = offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory);
    } else {
        // Also taken when the machine and the magic disagree. bits stays 0; an ARM64 DLL gives
        // "CPU 0xAA64".
        facts.problem = LoadProblem::kOtherMachine;
        char machine[32];
        std::snprintf(machine, sizeof machine, "CPU 0x%04X", header.Machine);
        facts.problemDetail = machine;
        return facts;
    }
    DWORD directoryCount = 0;
    IMAGE_DATA_DIRECTORY exportDirectory = {};
    // The optional header must reach past its first directory, the export one: 96 + 8 bytes for 32
    // bits, 112 + 8 for 64.
    if (header.SizeOfOptionalHeader < directories + sizeof exportDirectory || !file.Read(optional + countAt, directoryCount))
        return facts;
    // Without directories the entry stays zero, which counts below as no exports.
    if (directoryCount > IMAGE_DIRECTORY_ENTRY_EXPORT) file.Read(optional + directories, exportDirectory);

    Sections sections;
    sections.count = header.NumberOfSections;
    // The count is compared before the read, which fills a table of fixed size.
    if (sections.count > kMostSections ||
        !file.Read(optional + header.SizeOfOptionalHeader, sections.table,
                   static_cast<uint32_t>(sections.count * sizeof(IMAGE_SECTION_HEADER)))) {
        return facts;
    }

    // A DLL it is; from here on a damaged export table means no exports.
    facts.problem = LoadProblem::kNone;
    IMAGE_EXPORT_DIRECTORY exports = {};
    uint64_t at = 0;
    if (exportDirectory.VirtualAddress != 0 &&
        sections.FileOffset(exportDirectory.VirtualAddress, sizeof exports, &at) && file.Read(at, exports) &&
        exports.NumberOfNames <= kMostExportNames &&
        sections.FileOffset(exports.AddressOfNames, exports.NumberOfNames * 4, &at)) {
        std::vector<DWORD> names(exports.NumberOfNames);
        if (names.empty() || file.Read(at, names.data(), static_cast<uint32_t>(names.size() * 4))) {
            for (DWORD rva : names) {
                char name[kLongestKnownExport + 2] = {};
                uint64_t nameAt = 0;
                // A name is read as far as its section holds; a longer one is
                // no name we look for.
                uint32_t bytes = sizeof name - 1;
                while (bytes > 0 && !sections.FileOffset(rva, bytes, &nameAt)) --bytes;
                // Up to 17 bytes are read, one more than the longest known name, so a longer name
                // keeps an extra letter and does not match. Near the section's end fewer are read,
                // and the zeroed buffer ends the name. A bad address skips that name only.
                if (bytes == 0 || !file.Read(nameAt, name, bytes)) continue;
                facts.exports |= ExportBit(name);
            }
        }
    }
    // A file without exports ends here too, as kMissingExport. kNone does not yet mean usable:
    // type stays 0 until the plug-in is asked.
    const std::string missing = MissingExports(facts.exports);
    if (!missing.empty()) {
        facts.problem = LoadProblem::kMissingExport;
        facts.problemDetail = missing;
    }
    return facts;
}

}  // namespace core
