// The Susie plug-in interface as a host and a plug-in both see it: the
// exported functions, the two packed records and the result codes.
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

// One entry of an archive's table. The table is a run of these, ended by
// the first record whose method starts with a zero byte.
struct FileEntryRecord {
    unsigned char method[8];  // not always NUL-terminated
    uint32_t position;
    uint32_t compsize;
    uint32_t filesize;
    uint32_t timestamp;  // seconds since 1970-01-01 UTC, 0 = none
    char path[200];
    char filename[200];
    uint32_t crc;
};

struct PictureInfoRecord {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    uint16_t x_density;
    uint16_t y_density;
    int16_t colorDepth;
    HLOCAL hInfo;  // text, or null
};

#pragma pack(pop)

static_assert(sizeof(FileEntryRecord) == 428, "file entry record is 428 bytes");
static_assert(offsetof(FileEntryRecord, position) == 8);
static_assert(offsetof(FileEntryRecord, compsize) == 12);
static_assert(offsetof(FileEntryRecord, filesize) == 16);
static_assert(offsetof(FileEntryRecord, timestamp) == 20);
static_assert(offsetof(FileEntryRecord, path) == 24);
static_assert(offsetof(FileEntryRecord, filename) == 224);
static_assert(offsetof(FileEntryRecord, crc) == 424);
static_assert(sizeof(PictureInfoRecord) == 26, "picture information record is 26 bytes");
static_assert(offsetof(PictureInfoRecord, x_density) == 16);
static_assert(offsetof(PictureInfoRecord, colorDepth) == 20);
static_assert(offsetof(PictureInfoRecord, hInfo) == 22);

// Progress callback: nonzero asks the plug-in to stop.
using ProgressCallback = int(__stdcall*)(int num, int denom, long data);

// The exports, as the host calls them.
using GetPluginInfoFn = int(__stdcall*)(int infono, LPSTR buf, int buflen);
using IsSupportedFn = int(__stdcall*)(LPCSTR filename, void* dw);
using GetPictureInfoFn = int(__stdcall*)(LPCSTR buf, long len, unsigned flag,
                                         PictureInfoRecord* info);
using GetPictureFn = int(__stdcall*)(LPCSTR buf, long len, unsigned flag, HLOCAL* pHBInfo,
                                     HLOCAL* pHBm, ProgressCallback progress, long data);
using GetArchiveInfoFn = int(__stdcall*)(LPCSTR buf, long len, unsigned flag, HLOCAL* lphInf);
using GetFileInfoFn = int(__stdcall*)(LPCSTR buf, long len, LPCSTR filename, unsigned flag,
                                      FileEntryRecord* lpInfo);
using GetFileFn = int(__stdcall*)(LPCSTR src, long len, LPSTR dest, unsigned flag,
                                  ProgressCallback progress, long data);
using ConfigurationDlgFn = int(__stdcall*)(HWND parent, int fnc);

// Plug-ins export these names undecorated.
inline constexpr char kExportGetPluginInfo[] = "GetPluginInfo";
inline constexpr char kExportIsSupported[] = "IsSupported";
inline constexpr char kExportGetPictureInfo[] = "GetPictureInfo";
inline constexpr char kExportGetPicture[] = "GetPicture";
inline constexpr char kExportGetPreview[] = "GetPreview";
inline constexpr char kExportGetArchiveInfo[] = "GetArchiveInfo";
inline constexpr char kExportGetFileInfo[] = "GetFileInfo";
inline constexpr char kExportGetFile[] = "GetFile";
inline constexpr char kExportConfigurationDlg[] = "ConfigurationDlg";

// A plug-in may read this many bytes of the header IsSupported is given.
constexpr size_t kHeaderSize = 2048;

}  // namespace susie
