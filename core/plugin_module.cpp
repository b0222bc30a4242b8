#include "plugin_module.h"

#include <cstring>
#include <vector>

#include "performance_clock.h"
#include "plugin_calls.h"
#include "shared_channel.h"
#include "unique_handle.h"

namespace core {
namespace {

using hostlink::Request;
using hostlink::Span;

// What a crash while loading names: the library's start-up code, or the
// first call every load makes.
constexpr char kLoadFunction[] = "LoadLibrary / GetPluginInfo";

// A block of the reply as a handle of this process, exactly as large as
// the plug-in's: a fixed block, also of no bytes (one that locks, unlike a
// movable block of size 0). The span is the reply's checked copy; the bytes
// are read once.
HLOCAL CopyToLocal(const char* data, const Span& span) {
    if (!span.present) return nullptr;
    HLOCAL h = LocalAlloc(LMEM_FIXED, span.size);
    if (h && span.size) hostlink::CopyOnce(h, data + span.offset, span.size);
    return h;
}

// Entries of these sizes get their block made ready while the plug-in
// works; the size is the plug-in's claim, so not beyond what an entry of a
// sound archive is likely to need in one piece.
constexpr uint32_t kReadyBlockSize = 1u << 20;
constexpr uint32_t kLargestReadyBlock = 64u << 20;

// A fixed block with every page touched: the system has given it memory.
HLOCAL TouchedBlock(uint32_t size) {
    HLOCAL h = LocalAlloc(LMEM_FIXED, size);
    if (!h) return nullptr;
    volatile char* bytes = static_cast<char*>(h);
    for (uint32_t at = 0; at < size; at += 4096) bytes[at] = 0;
    return h;
}

// Counts a call in the whole program and in its entry.
class Running {
public:
    explicit Running(std::atomic<int>& count) : count_(count) { ++count_; }
    ~Running() { --count_; }

private:
    PluginCallScope scope_;
    std::atomic<int>& count_;
};

// A call of a plug-in in this process, timed as the host times its own.
template <typename Call>
auto Timed(Call call) {
    const int64_t entered = base::PerformanceTicks();
    auto result = call();
    SetLastPluginCallTicks(base::PerformanceTicks() - entered);
    return result;
}

}  // namespace

HLOCAL CopyReplyBlock(const char* data, const hostlink::Span& span) { return CopyToLocal(data, span); }

PluginModule::PluginModule(PluginModule&& other) noexcept { *this = std::move(other); }

PluginModule& PluginModule::operator=(PluginModule&& other) noexcept {
    if (this == &other) return *this;
    Release();
    path_ = std::move(other.path_);
    loadedType_ = std::exchange(other.loadedType_, 0);
    loadFailure_ = other.loadFailure_;
    local_ = std::move(other.local_);
    for (int lane = 0; lane < kAllLanes; ++lane) {
        hostSlot_[lane] = std::exchange(other.hostSlot_[lane], 0);
        hostGeneration_[lane] = std::exchange(other.hostGeneration_[lane], 0);
    }
    return *this;
}

bool PluginModule::HasFailed() const {
    return PluginHost::Instance().FailureCount() != 0 && PluginHost::Instance().HasFailed(path_);
}

bool PluginModule::InCurrentHost() const {
    const int lane = CurrentHostLane();
    return hostSlot_[lane] != 0 && hostGeneration_[lane] == PluginHost::Instance().Generation(lane);
}

uint32_t PluginModule::Load() {
    if (IsLoaded()) return Type();
    loadFailure_ = {};
    // Wherever it would run: a plug-in that crashed or hung in a host is not
    // loaded into the program either.
    if (HasFailed()) return 0;
    if (PluginsInProcess()) {
        auto binding = std::make_unique<PluginBinding>();
        PluginCallScope scope;
        uint32_t type = binding->Load(path_);
        if (type == 0) {
            loadFailure_ = {true, binding->LoadError(), binding->RefusedType()};
            return 0;
        }
        local_ = std::move(binding);
        loadedType_ = type;
        return type;
    }
    PluginCallScope scope;
    const uint32_t type = LoadInCurrentHost(false);
    if (type == 0) return 0;
    loadedType_ = type;
    return type;
}

bool PluginModule::Release() {
    if (!IsLoaded()) return true;
    // Code of this plug-in is still on the stack: it stays.
    if (callsRunning_ > 0) return false;
    loadedType_ = 0;
    if (local_) {
        bool freed = local_->Release();
        local_.reset();
        return freed;
    }
    for (int lane = 0; lane < kAllLanes; ++lane) {
        // Only from the host it was loaded in: a later one never had it.
        // (A settings dialog's host has gone with its dialog.)
        if (lane < kHostLanes && hostSlot_[lane] != 0 &&
            hostGeneration_[lane] == PluginHost::Instance().Generation(lane)) {
            ScopedHostLane there(lane);
            HostRequest request;
            request.kind = Request::kRelease;
            request.slot = hostSlot_[lane];
            request.generation = hostGeneration_[lane];
            request.pluginPath = &path_;
            request.function = "FreeLibrary";
            PluginHost::Instance().Call(request, [](const hostlink::Reply&, const char*) {});
        }
        hostSlot_[lane] = 0;
        hostGeneration_[lane] = 0;
    }
    return true;
}

uint32_t PluginModule::Rebind(std::string newPath) {
    Release();
    path_ = std::move(newPath);
    return Load();
}

uint32_t PluginModule::LoadInCurrentHost(bool retry) const {
    HostRequest request;
    request.kind = Request::kLoad;
    request.text = path_;
    request.pluginPath = &path_;
    request.function = kLoadFunction;
    request.retry = retry;
    uint32_t type = 0, slot = 0;
    loadFailure_ = {};
    auto readReply = [&](const hostlink::Reply& r, const char*) {
        type = static_cast<uint32_t>(r.result);
        slot = r.resultSlot;
        loadFailure_ = {true, r.loadError, r.refusedType};
    };
    HostCallEnd end = PluginHost::Instance().Call(request, readReply);
    if (end == HostCallEnd::kRetry && !HasFailed()) {
        request.retry = true;
        end = PluginHost::Instance().Call(request, readReply);
    }
    if (end != HostCallEnd::kReturned || type == 0 || slot == 0) return 0;
    const int lane = CurrentHostLane();
    hostSlot_[lane] = slot;
    hostGeneration_[lane] = PluginHost::Instance().Generation(lane);
    return type;
}

int PluginModule::HostCall(HostRequest& request, int failed, const PluginHost::ReplyReader& readReply) const {
    SetLastPluginCallTicks(0);
    PluginHost& host = PluginHost::Instance();
    request.pluginPath = &path_;
    const int lane = CurrentHostLane();
    auto timedReply = [&](const hostlink::Reply& r, const char* data) {
        SetLastPluginCallTicks(r.callTicks);
        readReply(r, data);
    };
    // A new host since this plug-in was loaded, or a lane it was never
    // called in: it loads there first. A host replaced before the request
    // asks for that once more; one that ended in a way that may not have
    // been this plug-in's doing, for one more try in a fresh host.
    for (int turn = 0; turn < 4; ++turn) {
        if (HasFailed()) return failed;
        if (!InCurrentHost() && LoadInCurrentHost(request.retry) == 0) return failed;
        request.slot = hostSlot_[lane];
        request.generation = hostGeneration_[lane];
        switch (host.Call(request, timedReply)) {
        case HostCallEnd::kReturned: return 0;
        case HostCallEnd::kAborted: return susie::kAborted;
        case HostCallEnd::kNoMemory: return susie::kNoMemory;
        case HostCallEnd::kReload: continue;
        case HostCallEnd::kRetry:
            if (request.retry) return failed;
            request.retry = true;
            continue;
        case HostCallEnd::kFailed: return failed;
        }
    }
    return failed;
}

int PluginModule::GetInfo(int infono, char* buffer, int size) const {
    if (!IsLoaded()) return 0;
    Running running(callsRunning_);
    if (local_) return Timed([&] { return local_->GetInfo(infono, buffer, size); });

    // The buffer goes to the plug-in as the caller filled it, and comes back
    // whole: the caller decides what to read of it.
    const uint32_t bytes = size > 0 ? static_cast<uint32_t>(size) : 0;
    HostRequest request;
    request.kind = Request::kGetInfo;
    request.len = infono;
    request.flag = static_cast<uint32_t>(size);
    request.input = bytes ? static_cast<const void*>(buffer) : "";
    request.inputSize = bytes ? bytes : 1;
    request.function = susie::kExportGetPluginInfo;
    int result = 0;
    HostCall(request, 0, [&](const hostlink::Reply& c, const char* data) {
        result = c.result;
        if (bytes && c.blocks[0].present) std::memcpy(buffer, data + c.blocks[0].offset, std::min(bytes, c.blocks[0].size));
    });
    return result;
}

uint32_t PluginModule::Type() const {
    unsigned char buffer[8] = {};
    GetInfo(0, reinterpret_cast<char*>(buffer), sizeof buffer);
    return buffer[0] | buffer[1] << 8 | buffer[2] << 16 | static_cast<uint32_t>(buffer[3]) << 24;
}

std::string PluginModule::InfoText(int infono, int size) const {
    // One byte more than the plug-in is told, so that a text that fills the
    // whole buffer without its NUL still ends inside our memory.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    if (GetInfo(infono, buffer.data(), size) == 0) return {};
    size_t n = 0;
    while (n < static_cast<size_t>(size) && buffer[n]) ++n;
    return std::string(buffer.data(), n);
}

FARPROC PluginModule::FindExport(const char* name) const { return local_ ? local_->FindExport(name) : nullptr; }

bool PluginModule::HasExport(const char* name) const {
    if (!IsLoaded()) return false;
    Running running(callsRunning_);
    if (local_) return local_->FindExport(name) != nullptr;
    HostRequest request;
    request.kind = Request::kHasExport;
    request.text = name;
    request.function = "GetProcAddress";
    bool found = false;
    HostCall(request, 0, [&](const hostlink::Reply& c, const char*) { found = c.result != 0; });
    return found;
}

bool PluginModule::HasConfigurationDlg() const { return HasExport(susie::kExportConfigurationDlg); }

int PluginModule::ConfigurationDlg(HWND parent, int fnc) const {
    if (!IsLoaded()) return susie::kNotImplemented;
    Running running(callsRunning_);
    if (local_) return Timed([&] { return local_->ConfigurationDlg(parent, fnc); });
    HostRequest request;
    request.kind = Request::kConfigurationDlg;
    request.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parent));
    request.len = fnc;
    request.function = susie::kExportConfigurationDlg;
    request.untimed = true;  // the user takes the time, not the plug-in
    // In a host with the user's own rights, for this dialog alone: the
    // plug-in keeps its settings where a restricted host may not write.
    ScopedSettingsHost settings;
    // A dialog that crashed has been reported; nothing more to show.
    int result = 0;
    HostCall(request, 0, [&](const hostlink::Reply& c, const char*) { result = c.result; });
    return result;
}

int PluginModule::IsSupported(const char* fileName, const void* header) const {
    if (!IsLoaded()) return 0;
    Running running(callsRunning_);
    if (local_) return Timed([&] { return local_->IsSupported(fileName, const_cast<void*>(header)); });
    static const char kNoHeader[susie::kHeaderSize] = {};
    HostRequest request;
    request.kind = Request::kIsSupported;
    request.text = fileName ? fileName : "";
    request.input = header ? header : kNoHeader;
    request.inputSize = susie::kHeaderSize;
    request.function = susie::kExportIsSupported;
    int result = 0;
    HostCall(request, 0, [&](const hostlink::Reply& c, const char*) { result = c.result; });
    return result;
}

namespace {

// The input of a reading call: a file name with its offset, or the memory
// image itself.
void SetInput(HostRequest& request, const char* buf, long len, unsigned flag) {
    request.len = static_cast<int32_t>(len);
    request.flag = flag;
    if (flag & susie::kInputMemory) {
        request.input = buf;
        request.inputSize = (buf && len > 0) ? static_cast<uint32_t>(len) : 0;
        request.inputIsImage = true;
    } else {
        request.text = buf ? buf : "";
    }
}

}  // namespace

int PluginModule::GetPictureInfo(const char* buf, long len, unsigned flag, susie::PictureInfoRecord* info) const {
    if (loadedType_ != susie::kTypeImage) return susie::kNotImplemented;
    Running running(callsRunning_);
    if (local_) return Timed([&] { return local_->GetPictureInfo(buf, len, flag, info); });
    HostRequest request;
    request.kind = Request::kGetPictureInfo;
    request.function = susie::kExportGetPictureInfo;
    SetInput(request, buf, len, flag);
    int result = susie::kInternalError;
    int failed = HostCall(request, susie::kInternalError, [&](const hostlink::Reply& c, const char* data) {
        result = c.result;
        *info = c.pictureInfo;
        info->hInfo = CopyToLocal(data, c.blocks[0]);
    });
    return failed ? failed : result;
}

int PluginModule::ReadPicture(hostlink::Request kind, const char* function, const char* buf, long len,
                              unsigned flag, HLOCAL* info, HLOCAL* bits, susie::ProgressCallback progress) const {
    HostRequest request;
    request.kind = kind;
    request.function = function;
    request.options = progress ? hostlink::kWithProgress : 0;
    SetInput(request, buf, len, flag);
    int result = susie::kInternalError;
    int failed = HostCall(request, susie::kInternalError, [&](const hostlink::Reply& c, const char* data) {
        result = c.result;
        if (c.blocks[0].present) *info = CopyToLocal(data, c.blocks[0]);
        if (c.blocks[1].present) *bits = CopyToLocal(data, c.blocks[1]);
    });
    return failed ? failed : result;
}

int PluginModule::GetPicture(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                             susie::ProgressCallback progress, long data) const {
    if (loadedType_ != susie::kTypeImage) return susie::kNotImplemented;
    Running running(callsRunning_);
    if (local_) return Timed([&] { return local_->GetPicture(buf, len, flag, info, bits, progress, data); });
    return ReadPicture(Request::kGetPicture, susie::kExportGetPicture, buf, len, flag, info, bits, progress);
}

int PluginModule::GetPreview(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                             susie::ProgressCallback progress, long data) const {
    if (loadedType_ != susie::kTypeImage) return susie::kNotImplemented;
    Running running(callsRunning_);
    if (local_) return Timed([&] { return local_->GetPreview(buf, len, flag, info, bits, progress, data); });
    return ReadPicture(Request::kGetPreview, susie::kExportGetPreview, buf, len, flag, info, bits, progress);
}

int PluginModule::GetArchiveInfo(const char* buf, long len, unsigned flag, HLOCAL* table) const {
    if (loadedType_ != susie::kTypeArchive) return susie::kNotImplemented;
    Running running(callsRunning_);
    if (local_) return Timed([&] { return local_->GetArchiveInfo(buf, len, flag, table); });
    HostRequest request;
    request.kind = Request::kGetArchiveInfo;
    request.function = susie::kExportGetArchiveInfo;
    SetInput(request, buf, len, flag);
    int result = susie::kInternalError;
    int failed = HostCall(request, susie::kInternalError, [&](const hostlink::Reply& c, const char* data) {
        result = c.result;
        if (c.blocks[0].present) *table = CopyToLocal(data, c.blocks[0]);
    });
    return failed ? failed : result;
}

int PluginModule::GetFile(const char* src, long len, char* dest, unsigned flag, susie::ProgressCallback progress,
                          long data, uint32_t expectedSize) const {
    if (loadedType_ != susie::kTypeArchive) return susie::kNotImplemented;
    Running running(callsRunning_);
    if (local_) return Timed([&] { return local_->GetFile(src, len, dest, flag, progress, data); });
    HostRequest request;
    request.kind = Request::kGetFile;
    request.function = susie::kExportGetFile;
    request.options = progress ? hostlink::kWithProgress : 0;
    SetInput(request, src, len, flag);
    const bool toMemory = flag & susie::kOutputMemory;
    if (!toMemory) request.text2 = dest ? dest : "";
    base::UniqueLocal ready;
    if (toMemory && expectedSize >= kReadyBlockSize && expectedSize <= kLargestReadyBlock) {
        request.whileWaiting = [&] { ready.reset(TouchedBlock(expectedSize)); };
    }
    int result = susie::kInternalError;
    int failed = HostCall(request, susie::kInternalError, [&](const hostlink::Reply& c, const char* reply) {
        result = c.result;
        if (!toMemory || !c.blocks[0].present) return;
        HLOCAL& block = *reinterpret_cast<HLOCAL*>(dest);
        if (ready && c.blocks[0].size == expectedSize) {
            std::memcpy(ready.get(), reply + c.blocks[0].offset, expectedSize);
            block = ready.release();
        } else {
            block = CopyToLocal(reply, c.blocks[0]);
        }
    });
    return failed ? failed : result;
}

int PluginModule::GetFileInfo(const char* buf, long len, const char* name, unsigned flag,
                              susie::FileEntryRecord* info) const {
    if (loadedType_ != susie::kTypeArchive) return susie::kNotImplemented;
    Running running(callsRunning_);
    if (local_) return Timed([&] { return local_->GetFileInfo(buf, len, name, flag, info); });
    HostRequest request;
    request.kind = Request::kGetFileInfo;
    request.function = susie::kExportGetFileInfo;
    SetInput(request, buf, len, flag);
    request.text2 = name ? name : "";
    int result = susie::kInternalError;
    int failed = HostCall(request, susie::kInternalError, [&](const hostlink::Reply& c, const char*) {
        result = c.result;
        *info = c.fileInfo;
    });
    return failed ? failed : result;
}

}  // namespace core
