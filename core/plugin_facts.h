// What the program knows of a plug-in file without loading it: what the
// plug-in answered when it was last asked (its type, its information texts)
// and what its file says of itself (its processor, the interface's exports
// it has), or why it is no usable plug-in. The catalogue lists plug-ins by
// these, the plug-in cache keeps them from one start to the next, and the
// file dialogs and the plug-in list read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core {

// A pattern and its description as a plug-in names them ("*.zip;*.lzh",
// "ZIP/LZH archives"): GetPluginInfo items 2k and 2k + 1.
struct FileType {
    std::string pattern;
    std::string description;
    bool operator==(const FileType&) const = default;
};

// The interface's exports, one bit each in the order of kKnownExports.
inline constexpr const char* kKnownExports[] = {
    "GetPluginInfo",  "IsSupported",     "GetPictureInfo",  "GetPicture",   "GetPreview",  "GetArchiveInfo",
    "GetFileInfo",    "GetFile",         "ConfigurationDlg", "GetPluginInfoW", "IsSupportedW", "GetPictureInfoW",
    "GetPictureW",    "GetPreviewW",     "GetArchiveInfoW", "GetFileInfoW", "GetFileW"};
inline constexpr size_t kKnownExportCount = sizeof kKnownExports / sizeof kKnownExports[0];
// The bit of a known export; 0 for any other name.
uint32_t ExportBit(const char* name);
inline constexpr uint32_t kAllKnownExports = (1u << kKnownExportCount) - 1;

// Why a file is no plug-in the program can use.
enum class LoadProblem : uint32_t {
    kNone = 0,
    kUnreadable,     // the file cannot be read; detail: the system's text
    kNotDll,         // no Windows DLL
    kOtherMachine,   // a DLL for another processor or bitness; detail: which
    kMissingExport,  // detail: the names of the missing exports
    kLoadFailed,     // the system would not load it; detail: the system's text
    kOtherType,      // GetPluginInfo(0) named no type we know; detail: the type
    kFailedInLoad,   // it crashed or hung as it was loaded; detail: what happened
};
inline constexpr uint32_t kLastLoadProblem = static_cast<uint32_t>(LoadProblem::kFailedInLoad);

// The longest texts kept, as the program asks for them: the information
// text into 259 bytes, patterns and descriptions into 64.
inline constexpr size_t kLongestAboutText = 258;
inline constexpr size_t kLongestTypeText = 63;
inline constexpr size_t kLongestProblemText = 259;
// A plug-in names its file types until it gives no text; one that answers
// every number would never stop, so only this many are asked of each. Real
// plug-ins name a few dozen at most.
inline constexpr int kMostFileTypes = 256;

struct PluginFacts {
    // "00IN" or "00AM" (susie::kTypeImage, kTypeArchive); 0 while the
    // plug-in has not been asked, or when it is no usable plug-in.
    uint32_t type = 0;
    // 32 or 64 by the file's header; 0 when it is no DLL of either.
    uint32_t bits = 0;
    uint32_t exports = 0;
    // GetPluginInfo(1): the plug-in's name and version, as its about text.
    std::string about;
    std::vector<FileType> fileTypes;
    LoadProblem problem = LoadProblem::kNone;
    std::string problemDetail;

    bool HasExport(const char* name) const { return (exports & ExportBit(name)) != 0; }
    bool IsUsable() const { return problem == LoadProblem::kNone && type != 0; }
    bool operator==(const PluginFacts&) const = default;
};

// "GetPluginInfo IsSupported …": the known exports the bits name, in the
// interface's order, separated by spaces.
std::string ExportNames(uint32_t exports);

// The problem as the plug-in list shows it: "DLL ではありません",
// "必要な関数がありません: GetFile" and the like.
std::string LoadProblemText(LoadProblem problem, const std::string& detail);

// What a file's header and export table say, read from the file without
// loading it: bits, exports, and kUnreadable, kNotDll or kOtherMachine when
// that is all there is to know; then kMissingExport when the exports cannot
// make an image or an archive plug-in. The type and texts stay empty. The
// file is outside input: every offset and count in it is checked against
// the file's size before it is used.
PluginFacts ReadPluginFile(const std::string& path);

// The bits of the plug-ins this program runs itself.
inline constexpr uint32_t kProgramBits = sizeof(void*) * 8;

}  // namespace core
