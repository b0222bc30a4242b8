// The Susie plug-in interface as a host and a plug-in both see it: the
// exported functions, the packed records and the result codes.
// Shared by the program, the codec library and our own plug-ins, so the
// layout is fixed here once and checked by the compiler.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace susie {

// Result codes of every plug-in call, and of the program's own open and
// extract operations.
enum SusieResult : int {
    kNotImplemented = -1,
    kSuccess = 0,
    kAborted = 1,
    kUnsupportedFormat = 2,
    kBrokenData = 3,
    kNoMemory = 4,
    kMemoryError = 5,
    kReadError = 6,
    kWindowError = 7,
    kInternalError = 8,
    kWriteError = 9,
    kEndOfFile = 10,
};

// Type codes: the first four bytes of GetPluginInfo(0) read little-endian.
constexpr uint32_t kTypeImage = 0x4E493030;    // "00IN"
constexpr uint32_t kTypeArchive = 0x4D413030;  // "00AM"

// Input and output flags.
constexpr unsigned kInputMemory = 0x1;     // buf is the data, len its size
constexpr unsigned kOutputMemory = 0x100;  // GetFile: dest receives a handle

#pragma pack(push, 1)

// The records as a plug-in of this build's kind writes them. Fields that
// hold an offset, a size or a time are pointer-sized (ULONG_PTR): 32 bits in
// a 32-bit plug-in (.spi), 64 in a 64-bit one (.sph), where the records
// also end in padding that keeps their sizes multiples of eight. The 64-bit
// layouts as a 32-bit program reads them are in susie_plugin_x64.h.

// One entry of an archive's table. The table is a run of these, ended by
// the first record whose method starts with a zero byte.
struct FileEntryRecord {
    unsigned char method[8];  // not always NUL-terminated
    uintptr_t position;
    uintptr_t compsize;
    uintptr_t filesize;
    uintptr_t timestamp;  // seconds since 1970-01-01 UTC, 0 = none
    char path[200];
    char filename[200];
    uint32_t crc;
#ifdef _WIN64
    char dummy[4];
#endif
};

// The same with UTF-16 names, as GetArchiveInfoW and GetFileInfoW give it.
struct FileEntryRecordW {
    unsigned char method[8];
    uintptr_t position;
    uintptr_t compsize;
    uintptr_t filesize;
    uintptr_t timestamp;
    WCHAR path[200];
    WCHAR filename[200];
    uint32_t crc;
#ifdef _WIN64
    char dummy[4];
#endif
};

struct PictureInfoRecord {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    uint16_t x_density;
    uint16_t y_density;
    int16_t colorDepth;
#ifdef _WIN64
    char dummy[2];
#endif
    HLOCAL hInfo;  // text, or null
};

#pragma pack(pop)

#ifdef _WIN64
static_assert(sizeof(FileEntryRecord) == 448, "file entry record is 448 bytes");
static_assert(offsetof(FileEntryRecord, position) == 8);
static_assert(offsetof(FileEntryRecord, compsize) == 16);
static_assert(offsetof(FileEntryRecord, filesize) == 24);
static_assert(offsetof(FileEntryRecord, timestamp) == 32);
static_assert(offsetof(FileEntryRecord, path) == 40);
static_assert(offsetof(FileEntryRecord, filename) == 240);
static_assert(offsetof(FileEntryRecord, crc) == 440);
static_assert(sizeof(FileEntryRecordW) == 848, "wide file entry record is 848 bytes");
static_assert(offsetof(FileEntryRecordW, path) == 40);
static_assert(offsetof(FileEntryRecordW, filename) == 440);
static_assert(offsetof(FileEntryRecordW, crc) == 840);
static_assert(sizeof(PictureInfoRecord) == 32, "picture information record is 32 bytes");
static_assert(offsetof(PictureInfoRecord, x_density) == 16);
static_assert(offsetof(PictureInfoRecord, colorDepth) == 20);
static_assert(offsetof(PictureInfoRecord, hInfo) == 24);
#else
static_assert(sizeof(FileEntryRecord) == 428, "file entry record is 428 bytes");
static_assert(offsetof(FileEntryRecord, position) == 8);
static_assert(offsetof(FileEntryRecord, compsize) == 12);
static_assert(offsetof(FileEntryRecord, filesize) == 16);
static_assert(offsetof(FileEntryRecord, timestamp) == 20);
static_assert(offsetof(FileEntryRecord, path) == 24);
static_assert(offsetof(FileEntryRecord, filename) == 224);
static_assert(offsetof(FileEntryRecord, crc) == 424);
static_assert(sizeof(FileEntryRecordW) == 828, "wide file entry record is 828 bytes");
static_assert(offsetof(FileEntryRecordW, path) == 24);
static_assert(offsetof(FileEntryRecordW, filename) == 424);
static_assert(offsetof(FileEntryRecordW, crc) == 824);
static_assert(sizeof(PictureInfoRecord) == 26, "picture information record is 26 bytes");
static_assert(offsetof(PictureInfoRecord, x_density) == 16);
static_assert(offsetof(PictureInfoRecord, colorDepth) == 20);
static_assert(offsetof(PictureInfoRecord, hInfo) == 22);
#endif

// Progress callback: nonzero asks the plug-in to stop.
using ProgressCallback = int(__stdcall*)(int num, int denom, LONG_PTR data);

// The exports, as the host calls them. Offsets, sizes and the callback's
// data are pointer-sized (LONG_PTR, a long in a 32-bit build).
using GetPluginInfoFn = int(__stdcall*)(int infono, LPSTR buf, int buflen);
using IsSupportedFn = int(__stdcall*)(LPCSTR filename, void* dw);
using GetPictureInfoFn = int(__stdcall*)(LPCSTR buf, LONG_PTR len, unsigned flag,
                                         PictureInfoRecord* info);
using GetPictureFn = int(__stdcall*)(LPCSTR buf, LONG_PTR len, unsigned flag, HLOCAL* pHBInfo,
                                     HLOCAL* pHBm, ProgressCallback progress, LONG_PTR data);
using GetArchiveInfoFn = int(__stdcall*)(LPCSTR buf, LONG_PTR len, unsigned flag, HLOCAL* lphInf);
using GetFileInfoFn = int(__stdcall*)(LPCSTR buf, LONG_PTR len, LPCSTR filename, unsigned flag,
                                      FileEntryRecord* lpInfo);
using GetFileFn = int(__stdcall*)(LPCSTR src, LONG_PTR len, LPSTR dest, unsigned flag,
                                  ProgressCallback progress, LONG_PTR data);
using ConfigurationDlgFn = int(__stdcall*)(HWND parent, int fnc);

// The optional wide-character exports: file names and texts in UTF-16
// (buflen counts characters). Memory input is bytes as before; only names
// change. GetArchiveInfoW's table is of FileEntryRecordW, which
// GetFileInfoW fills too; GetFileW's file input takes their positions.
using GetPluginInfoWFn = int(__stdcall*)(int infono, LPWSTR buf, int buflen);
using IsSupportedWFn = int(__stdcall*)(LPCWSTR filename, void* dw);
using GetPictureInfoWFn = int(__stdcall*)(LPCWSTR buf, LONG_PTR len, unsigned flag,
                                          PictureInfoRecord* info);
using GetPictureWFn = int(__stdcall*)(LPCWSTR buf, LONG_PTR len, unsigned flag, HLOCAL* pHBInfo,
                                      HLOCAL* pHBm, ProgressCallback progress, LONG_PTR data);
using GetArchiveInfoWFn = int(__stdcall*)(LPCWSTR buf, LONG_PTR len, unsigned flag, HLOCAL* lphInf);
using GetFileInfoWFn = int(__stdcall*)(LPCWSTR buf, LONG_PTR len, LPCWSTR filename, unsigned flag,
                                       FileEntryRecordW* lpInfo);
using GetFileWFn = int(__stdcall*)(LPCWSTR src, LONG_PTR len, LPWSTR dest, unsigned flag,
                                   ProgressCallback progress, LONG_PTR data);

// Plug-ins export these names undecorated. GetPreview and GetPreviewW have
// the types of GetPicture and GetPictureW.
inline constexpr char kExportGetPluginInfo[] = "GetPluginInfo";
inline constexpr char kExportIsSupported[] = "IsSupported";
inline constexpr char kExportGetPictureInfo[] = "GetPictureInfo";
inline constexpr char kExportGetPicture[] = "GetPicture";
inline constexpr char kExportGetPreview[] = "GetPreview";
inline constexpr char kExportGetArchiveInfo[] = "GetArchiveInfo";
inline constexpr char kExportGetFileInfo[] = "GetFileInfo";
inline constexpr char kExportGetFile[] = "GetFile";
inline constexpr char kExportConfigurationDlg[] = "ConfigurationDlg";
inline constexpr char kExportGetPluginInfoW[] = "GetPluginInfoW";
inline constexpr char kExportIsSupportedW[] = "IsSupportedW";
inline constexpr char kExportGetPictureInfoW[] = "GetPictureInfoW";
inline constexpr char kExportGetPictureW[] = "GetPictureW";
inline constexpr char kExportGetPreviewW[] = "GetPreviewW";
inline constexpr char kExportGetArchiveInfoW[] = "GetArchiveInfoW";
inline constexpr char kExportGetFileInfoW[] = "GetFileInfoW";
inline constexpr char kExportGetFileW[] = "GetFileW";

// The wide-character exports, one bit each, in the order of
// kWideExportNames: how a host tells which of them a plug-in has.
enum WideExport : uint32_t {
    kWideGetPluginInfo = 1u << 0,
    kWideIsSupported = 1u << 1,
    kWideGetPictureInfo = 1u << 2,
    kWideGetPicture = 1u << 3,
    kWideGetPreview = 1u << 4,
    kWideGetArchiveInfo = 1u << 5,
    kWideGetFileInfo = 1u << 6,
    kWideGetFile = 1u << 7,
};
inline constexpr const char* kWideExportNames[] = {
    kExportGetPluginInfoW, kExportIsSupportedW,     kExportGetPictureInfoW, kExportGetPictureW,
    kExportGetPreviewW,    kExportGetArchiveInfoW, kExportGetFileInfoW,    kExportGetFileW};
inline constexpr int kWideExportCount = sizeof kWideExportNames / sizeof kWideExportNames[0];

// The file names of plug-ins by the processor they run on: a host loads
// only its own kind. The version texts ("00IN", "00AM") are the same.
inline constexpr char kPluginExtensionX86[] = ".spi";
inline constexpr char kPluginExtensionX64[] = ".sph";
#ifdef _WIN64
inline constexpr const char* kOwnPluginExtension = kPluginExtensionX64;
#else
inline constexpr const char* kOwnPluginExtension = kPluginExtensionX86;
#endif

// A plug-in may read this many bytes of the header IsSupported is given.
constexpr size_t kHeaderSize = 2048;

}  // namespace susie
