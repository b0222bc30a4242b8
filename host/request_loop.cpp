#include "request_loop.h"

#include <cstring>

#include "performance_clock.h"
#include "seh_guard.h"

namespace host {
namespace {

using hostlink::ControlBlock;
using hostlink::Outcome;
using hostlink::Request;
using hostlink::SharedChannel;

// After a reply, the program's next call often follows within a fraction
// of a millisecond (the calls of one selection, one listing) or after the
// program wrote the last entry out (a small file takes 0.2 to 0.5 ms under
// Wine). A host that slept takes about 70 µs to wake; one that spins a
// millisecond answers such a call in under one.
constexpr int kSpinMicroseconds = 1000;

ControlBlock* g_control = nullptr;

// Where each slot's plug-in lies in memory, for telling whose code faulted.
// A plain array, written before its slot is handed out: it is read from the
// filter of a crash on any thread, where the heap may be broken.
struct ModuleRange {
    uintptr_t start;
    uintptr_t end;
};
constexpr uint32_t kMaxRanges = 1024;
ModuleRange g_ranges[kMaxRanges + 1];  // by slot

void NoteRange(uint32_t slot, HMODULE module) {
    if (slot == 0 || slot > kMaxRanges) return;
    const auto start = reinterpret_cast<uintptr_t>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(start + dos->e_lfanew);
    g_ranges[slot] = {start, start + nt->OptionalHeader.SizeOfImage};
}

uint32_t SlotHolding(uint64_t address) {
    for (uint32_t slot = 1; slot <= kMaxRanges; ++slot) {
        if (address >= g_ranges[slot].start && address < g_ranges[slot].end) return slot;
    }
    return 0;
}

void ReplyCrashed(ControlBlock* c, uint32_t code, uint64_t address) {
    c->reply.outcome = Outcome::kCrashed;
    c->reply.exceptionCode = code;
    c->reply.exceptionAddress = address;
    c->reply.faultSlot = SlotHolding(address);
}

// The progress callback every plug-in gets: counts, so that the program
// sees the plug-in is alive, and asks it to stop when the program says so.
int __stdcall HostProgress(int, int, LONG_PTR) {
    InterlockedIncrement(&g_control->progress);
    return g_control->abort ? 1 : 0;
}

// A fault outside the guard (on a thread a plug-in started, say): report it
// as the call's end if one runs, naming the plug-in whose code it was in,
// and go at once, before the system's debugger is started for it. Between
// calls nobody is told: the program sees the host gone before its next
// request and starts another.
LONG WINAPI LastChance(EXCEPTION_POINTERS* pointers) {
    if (g_control && g_control->replySeq != g_control->requestSeq) {
        ReplyCrashed(g_control, pointers->ExceptionRecord->ExceptionCode,
                     reinterpret_cast<uintptr_t>(pointers->ExceptionRecord->ExceptionAddress));
        InterlockedIncrement(&g_control->replySeq);
    } else if (g_control) {
        InterlockedExchange(&g_control->ended, 1);
    }
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

const char* Text(const char* data, const hostlink::Span& span) { return span.present ? data + span.offset : ""; }
// A text of a wide-character call: UTF-16, its NUL included.
const wchar_t* WideText(const char* data, const hostlink::Span& span) {
    return span.present && span.size >= sizeof(wchar_t) ? reinterpret_cast<const wchar_t*>(data + span.offset) : L"";
}

// A record as the plug-in wrote it, into the reply's bytes for it.
template <typename Record>
void PutRecord(unsigned char* bytes, const Record& record) {
    static_assert(sizeof(Record) <= sizeof(hostlink::Reply::fileInfo));
    std::memcpy(bytes, &record, sizeof record);
}

// Handles whatever messages wait for the host's own windows (a plug-in may
// leave one behind); a window that never answers would hold up whoever
// sends to it.
void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

void EndAfterServingThread() {
    if (g_control && g_control->replySeq != g_control->requestSeq) {
        ReplyCrashed(g_control, hostlink::kCallThreadEnded, 0);
        InterlockedIncrement(&g_control->replySeq);
    }
    TerminateProcess(GetCurrentProcess(), 3);
}

binding::PluginBinding* RequestLoop::Slot(uint32_t slot) const {
    if (slot == 0 || slot > slots_.size()) return nullptr;
    return slots_[slot - 1].get();
}

int RequestLoop::Run(HANDLE program) {
    ControlBlock* c = channel_.Control();
    g_control = c;
    SetUnhandledExceptionFilter(LastChance);
    // The program may have sent its first request before we got here.
    LONG handled = c->replySeq;
    HANDLE handles[] = {channel_.RequestEvent(), program};
    for (;;) {
        const LONG expected = handled + 1;
        while (!SharedChannel::SpinFor(&c->requestSeq, expected, kSpinMicroseconds)) {
            if (SharedChannel::AnnounceSleep(&c->hostSleeping, &c->requestSeq, expected)) break;
            DWORD woke = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_ALLINPUT);
            SharedChannel::EndSleep(&c->hostSleeping);
            if (woke == WAIT_OBJECT_0 + 1 || woke == WAIT_FAILED) return 0;  // the program has ended
            if (woke == WAIT_OBJECT_0 + 2) PumpMessages();
        }
        handled = expected;
        // Taken: the program's time limit for the call counts from here, not
        // from a host that was slow to start or to be scheduled.
        InterlockedExchange(&c->taken, expected);

        Fault fault;
        c->reply.outcome = Outcome::kReturned;
        c->reply.faultSlot = 0;
        c->reply.blocks[0] = c->reply.blocks[1] = hostlink::Span{};
        bool returned = RunGuarded(&RequestLoop::ServeGuarded, this, &fault);
        if (!returned) ReplyCrashed(c, fault.code, fault.address);
        SharedChannel::Send(&c->replySeq, &c->clientSleeping, channel_.ReplyEvent());
        // While the program copies the reply out.
        replied_[0].reset();
        replied_[1].reset();
        // The plug-in may have left its locks, or the heap's, taken: no
        // clean-up runs, not even the plug-ins' own.
        if (!returned) TerminateProcess(GetCurrentProcess(), 2);
    }
}

void RequestLoop::ServeGuarded(void* self) { static_cast<RequestLoop*>(self)->Serve(); }

void RequestLoop::Serve() {
    ControlBlock& c = *channel_.Control();
    const char* data = channel_.Data();
    if (!data) {
        c.reply.outcome = Outcome::kNoMemory;
        return;
    }
    CloseImages(c, data);
    c.reply.callTicks = 0;
    switch (c.request) {
    case Request::kLoad: {
        auto binding = std::make_unique<binding::PluginBinding>();
        // The slot this load will have, so that a fault in the library's
        // start-up code is its own.
        const uint32_t slot = static_cast<uint32_t>(slots_.size() + 1);
        c.reply.result = static_cast<int32_t>(binding->Load(Text(data, c.text), [slot](HMODULE module) {
            NoteRange(slot, module);
        }));
        c.reply.resultSlot = 0;
        c.reply.wideExports = binding->WideExports();
        c.reply.loadError = binding->LoadError();
        c.reply.refusedType = binding->RefusedType();
        if (c.reply.result != 0) {
            slots_.push_back(std::move(binding));
            c.reply.resultSlot = slot;
        } else if (slot <= kMaxRanges) {
            g_ranges[slot] = {};
        }
        return;
    }
    case Request::kRelease:
        if (c.slot != 0 && c.slot <= slots_.size()) {
            slots_[c.slot - 1].reset();
            if (c.slot <= kMaxRanges) g_ranges[c.slot] = {};
        }
        c.reply.result = 1;
        return;
    default:
        ServeCall(c, data);
        return;
    }
}

void RequestLoop::ServeCall(ControlBlock& c, const char* data) {
    binding::PluginBinding* plugin = Slot(c.slot);
    if (!plugin) {
        c.reply.outcome = Outcome::kBadRequest;
        return;
    }
    const bool wide = c.options & hostlink::kWideNames;
    const bool memoryInput = c.flag & susie::kInputMemory;
    // File input names a file and gives an offset; memory input is the
    // image itself, in a file mapping of the program's or in the data area.
    const char* buf = memoryInput ? (c.input.present ? data + c.input.offset : nullptr) : Text(data, c.text);
    if (memoryInput && c.image) {
        buf = ImageInput(c);
        if (!buf) {
            c.reply.outcome = Outcome::kNoMemory;
            return;
        }
    }
    const wchar_t* wideBuf = memoryInput ? reinterpret_cast<const wchar_t*>(buf) : WideText(data, c.text);
    // An offset into a file or a size: never negative, so one past 2 GiB
    // stays itself in a 64-bit host.
    const LONG_PTR len = static_cast<LONG_PTR>(static_cast<uint32_t>(c.len));
    susie::ProgressCallback progress = (c.options & hostlink::kWithProgress) ? HostProgress : nullptr;
    HLOCAL first = nullptr, second = nullptr;
    bool withBlocks = true;

    const int64_t entered = base::PerformanceTicks();
    switch (c.request) {
    case Request::kGetInfo: {
        // The caller's buffer, as it was, is the input block; the plug-in
        // writes into it where it lies, and the same block goes back.
        char* buffer = const_cast<char*>(data) + c.input.offset;
        const int size = static_cast<int>(c.flag);
        c.reply.result = wide ? plugin->GetInfoW(c.len, reinterpret_cast<wchar_t*>(buffer), size)
                              : plugin->GetInfo(c.len, buffer, size);
        c.reply.blocks[0] = c.input;
        withBlocks = false;
        break;
    }
    case Request::kIsSupported: {
        void* header = const_cast<char*>(data) + c.input.offset;
        c.reply.result = wide ? plugin->IsSupportedW(WideText(data, c.text), header)
                              : plugin->IsSupported(Text(data, c.text), header);
        withBlocks = false;
        break;
    }
    case Request::kHasExport:
        c.reply.result = plugin->FindExport(Text(data, c.text)) != nullptr;
        withBlocks = false;
        break;
    case Request::kConfigurationDlg:
        c.reply.result = plugin->ConfigurationDlg(reinterpret_cast<HWND>(static_cast<uintptr_t>(c.window)), c.len);
        withBlocks = false;
        break;
    case Request::kGetPictureInfo: {
        susie::PictureInfoRecord info{};
        c.reply.result = wide ? plugin->GetPictureInfoW(wideBuf, len, c.flag, &info)
                              : plugin->GetPictureInfo(buf, len, c.flag, &info);
        first = info.hInfo;
        info.hInfo = nullptr;
        PutRecord(c.reply.pictureInfo, info);
        break;
    }
    case Request::kGetPicture:
        c.reply.result = wide ? plugin->GetPictureW(wideBuf, len, c.flag, &first, &second, progress, 0)
                              : plugin->GetPicture(buf, len, c.flag, &first, &second, progress, 0);
        break;
    case Request::kGetPreview:
        c.reply.result = wide ? plugin->GetPreviewW(wideBuf, len, c.flag, &first, &second, progress, 0)
                              : plugin->GetPreview(buf, len, c.flag, &first, &second, progress, 0);
        break;
    case Request::kGetArchiveInfo:
        c.reply.result = wide ? plugin->GetArchiveInfoW(wideBuf, len, c.flag, &first)
                              : plugin->GetArchiveInfo(buf, len, c.flag, &first);
        break;
    case Request::kGetFileInfo:
        if (wide) {
            susie::FileEntryRecordW info{};
            c.reply.result = plugin->GetFileInfoW(wideBuf, len, WideText(data, c.text2), c.flag, &info);
            PutRecord(c.reply.fileInfo, info);
        } else {
            susie::FileEntryRecord info{};
            c.reply.result = plugin->GetFileInfo(buf, len, Text(data, c.text2), c.flag, &info);
            PutRecord(c.reply.fileInfo, info);
        }
        break;
    case Request::kGetFile: {
        if (c.flag & susie::kOutputMemory) {
            c.reply.result = wide ? plugin->GetFileW(wideBuf, len, reinterpret_cast<wchar_t*>(&first), c.flag,
                                                     progress, 0)
                                  : plugin->GetFile(buf, len, reinterpret_cast<char*>(&first), c.flag, progress, 0);
        } else if (wide) {
            // The plug-in writes into the folder; a copy keeps one that
            // writes into its argument from reaching the data area's rest.
            wchar_t folder[1024] = {};
            lstrcpynW(folder, WideText(data, c.text2), ARRAYSIZE(folder));
            c.reply.result = plugin->GetFileW(wideBuf, len, folder, c.flag, progress, 0);
        } else {
            char folder[1024] = {};
            lstrcpynA(folder, Text(data, c.text2), sizeof folder);
            c.reply.result = plugin->GetFile(buf, len, folder, c.flag, progress, 0);
        }
        break;
    }
    default:
        c.reply.outcome = Outcome::kBadRequest;
        return;
    }
    // Taken before the blocks are copied: what the plug-in itself took.
    c.reply.callTicks = base::PerformanceTicks() - entered;
    if (withBlocks) ReplyBlocks(c, first, second);
}

const char* RequestLoop::ImageInput(const ControlBlock& c) {
    auto found = images_.find(c.image);
    if (found == images_.end()) {
        Image image;
        image.mapping.reset(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(c.image)));
        // Read-only, as the program maps it: a plug-in that writes into its
        // input fails here as it would in the program's own process.
        image.view.reset(MapViewOfFile(image.mapping.get(), FILE_MAP_READ, 0, 0, 0));
        found = images_.emplace(c.image, std::move(image)).first;
    }
    const char* view = static_cast<const char*>(found->second.view.get());
    if (!view || c.imageOffset > c.imageSize || c.len < 0 ||
        static_cast<uint32_t>(c.len) > c.imageSize - c.imageOffset) {
        return nullptr;
    }
    return view + c.imageOffset;
}

void RequestLoop::CloseImages(const ControlBlock& c, const char* data) {
    if (!c.closedImages.present) return;
    const uint32_t* handles = reinterpret_cast<const uint32_t*>(data + c.closedImages.offset);
    for (uint32_t i = 0; i < c.closedImages.size / sizeof(uint32_t); ++i) {
        // Only handles the program gave us: the value of one we never
        // mapped may by now name something else of ours.
        auto found = images_.find(handles[i]);
        if (found != images_.end()) images_.erase(found);
    }
}

void RequestLoop::ReplyBlocks(ControlBlock& c, HLOCAL first, HLOCAL second) {
    base::UniqueLocal& a = replied_[0];
    base::UniqueLocal& b = replied_[1];
    a.reset(first);
    b.reset(second);
    const uint32_t sizeA = a ? static_cast<uint32_t>(LocalSize(a.get())) : 0;
    const uint32_t sizeB = b ? static_cast<uint32_t>(LocalSize(b.get())) : 0;
    char* data = channel_.Reserve(hostlink::SpanWriter::Room(sizeA) + hostlink::SpanWriter::Room(sizeB));
    if (!data) {
        c.reply.result = susie::kNoMemory;
        return;
    }
    hostlink::SpanWriter writer(data);
    auto put = [&](base::UniqueLocal& h, uint32_t size) -> hostlink::Span {
        base::LocalBytes bytes(h.get());
        // A block of bytes that does not lock is none at all.
        if (!bytes) return {};
        return writer.Put(bytes.data(), size);
    };
    c.reply.blocks[0] = put(a, sizeA);
    c.reply.blocks[1] = put(b, sizeB);
}

}  // namespace host
