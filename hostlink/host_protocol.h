// The requests the program sends to its plug-in host process and the
// replies it gets, laid out in one shared control block. Variable-length
// inputs and outputs (names, headers, memory images, returned blocks) go
// through a separate data area that either side may grow. No shared object
// has a name: the host inherits the first handles and is handed the rest, so
// that nothing else can open them, squat on them or guess them.
//
// A 32-bit program talks to hosts of either width (tarnwick-host.exe for
// .spi plug-ins, tarnwick-host64.exe for .sph): every field here has the
// same width and place in both builds, and the plug-ins' records travel as
// bytes in the layout of the host's width, which the program reads through
// the host kind's ReplyRecords (core/plugin_host.h).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "susie_plugin.h"
#include "susie_plugin_x64.h"

namespace hostlink {

// The hosts' file names; they ship beside the program. The 64-bit one runs
// 64-bit plug-ins (.sph) for the 32-bit program on 64-bit Windows.
inline constexpr char kHostFileName[] = "tarnwick-host.exe";
inline constexpr char kHost64FileName[] = "tarnwick-host64.exe";

enum class Request : uint32_t {
    kNone = 0,
    kLoad,         // text: path → result: type code, slot, wideExports
    kRelease,      // slot
    kGetInfo,      // infono, size (characters), block: the caller's buffer → block: the buffer afterwards
    kIsSupported,  // text: name, block: 2048 header bytes
    kHasExport,    // text: export name → result 1 or 0
    kGetPictureInfo,
    kGetPicture,
    kGetPreview,
    kGetArchiveInfo,
    kGetFileInfo,  // text2: entry name
    kGetFile,      // text2: destination folder (file output)
    kConfigurationDlg,
};

enum class Outcome : uint32_t {
    kReturned = 0,  // the plug-in returned; result and blocks are valid
    kCrashed,       // an exception ended the call: exceptionCode, exceptionAddress
    kNoMemory,      // the host could not make room for the reply
    kBadRequest,    // an unknown request or slot
};

// A run of bytes in the data area.
struct Span {
    uint32_t offset;
    uint32_t size;
    uint32_t present;  // 0: no block (a null handle, no input)
};

// The exception code of a reply to a call whose thread ended inside the
// plug-in (the plug-in ended it, or the system did, finding no stack left
// to report a stack overflow on): the host's other thread says so.
inline constexpr uint32_t kCallThreadEnded = 0xC000004B;  // STATUS_THREAD_IS_TERMINATING

// Flags of a request.
constexpr uint32_t kWithProgress = 0x1;  // the caller gave a progress callback
// The call goes to the plug-in's wide-character export: text and text2 are
// UTF-16, GetInfo's buffer and GetFileInfo's record are of wide characters.
constexpr uint32_t kWideNames = 0x2;

// What the host answers. The program copies all of it out of the shared
// block at once and checks the copy: the host's memory is the plug-in's, and
// a plug-in may change any of it at any time.
struct Reply {
    Outcome outcome;
    int32_t result;
    uint32_t exceptionCode;
    // The slot of the plug-in whose code the exception happened in, 0 when
    // it was in no plug-in's module (the system's, a library a plug-in
    // loaded) or the host could not tell.
    uint32_t faultSlot;
    uint64_t exceptionAddress;  // in the host: 64 bits in a 64-bit one
    uint32_t resultSlot;
    // A load's: the wide-character exports the plug-in has
    // (susie::WideExport bits).
    uint32_t wideExports;
    // A load that gave no plug-in: the system's error of LoadLibrary (0 when
    // the library loaded) and the type GetPluginInfo(0) named.
    uint32_t loadError;
    uint32_t refusedType;
    // GetPictureInfo's and GetFileInfo's records as the host's plug-in wrote
    // them, in the layout of the host's width (hInfo left null).
    unsigned char pictureInfo[sizeof(susie::PictureInfoRecord64)];
    unsigned char fileInfo[sizeof(susie::FileEntryRecordW64)];
    Span blocks[2];  // returned handles' contents: info/bits, table, file, text
    // Performance-counter ticks from the plug-in's entry to its return, as
    // the host counted them: the call without the hand-over.
    int64_t callTicks;
};

// The records of either width fit.
static_assert(sizeof(susie::PictureInfoRecord) <= sizeof(Reply::pictureInfo));
static_assert(sizeof(susie::FileEntryRecordW) <= sizeof(Reply::fileInfo));

struct ControlBlock {
    // Signalling: each side counts what it sent and announces when it sleeps,
    // so that the other side sets the event only when somebody waits on it.
    volatile LONG requestSeq;
    volatile LONG replySeq;
    volatile LONG hostSleeping;
    volatile LONG clientSleeping;
    // The request the host has taken (its number in requestSeq): the call's
    // time limit runs from then, not from a host slow to start.
    volatile LONG taken;
    // Counts the calls of the progress callback the host gives a plug-in,
    // which answers "stop" while abort is set.
    volatile LONG progress;
    volatile LONG abort;
    // Set by a host that ends between calls (a thread a plug-in left behind
    // crashed): the program starts another before its next request.
    volatile LONG ended;
    // The current data area: a file mapping without a name, its handle in
    // the host's process (the program duplicates it into or out of the
    // host), a number that changes with each new area, and its size.
    volatile LONG dataGeneration;
    volatile LONG dataCapacity;
    volatile LONG dataHandle;

    // The request.
    Request request;
    uint32_t slot;
    int32_t len;         // len of the reading calls; infono of GetInfo; fnc
    uint32_t flag;       // the calls' flag; size of GetInfo
    uint32_t options;    // kWithProgress
    uint32_t window;     // ConfigurationDlg's parent
    Span text;           // file name, path or export name, NUL included
    Span text2;          // GetFileInfo's entry name, GetFile's folder
    Span input;          // memory input, IsSupported's header, GetInfo's buffer
    // Memory input the host maps itself instead of finding it in the data
    // area: a file mapping of the program's, duplicated into the host, and
    // where the input starts in a view of the whole of it (0: no image).
    uint32_t image;
    uint32_t imageOffset;
    uint32_t imageSize;  // the whole view's
    // Images the program no longer holds: the host's handles, as a run of
    // uint32_t in the data area; it unmaps and closes them first.
    Span closedImages;

    Reply reply;
};

inline constexpr DWORD kControlSize = 4096;
static_assert(sizeof(ControlBlock) <= kControlSize);
// The same layout in the 32-bit program and in hosts of both widths.
static_assert(sizeof(Reply) == 952);
static_assert(offsetof(Reply, exceptionAddress) == 16 && offsetof(Reply, pictureInfo) == 40 &&
              offsetof(Reply, blocks) == 920 && offsetof(Reply, callTicks) == 944);
static_assert(offsetof(ControlBlock, request) == 44 && offsetof(ControlBlock, image) == 104 &&
              offsetof(ControlBlock, reply) == 128 && sizeof(ControlBlock) == 1080);

// The first data area, before either side grows it.
inline constexpr DWORD kInitialDataCapacity = 1 << 20;

}  // namespace hostlink
