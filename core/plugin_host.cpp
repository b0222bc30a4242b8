#include "plugin_host.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "entry_table.h"
#include "host_process.h"
#include "host_wait.h"
#include "plugin_failure.h"
#include "shared_channel.h"
#include "shared_images.h"
#include "system_error.h"

namespace core {
namespace {

using hostlink::ControlBlock;
using hostlink::Request;
using hostlink::SharedChannel;

// How long a host is left idle before it is asked whether it still runs.
constexpr DWORD kIdleBeforeAsking = 20;
// How many plug-ins one host loads before a fresh one takes over. Each load
// of a DLL built with a static runtime of the kind ours use keeps one of
// the process's thread-local slots, and a process runs out after about a
// thousand loads (the selection loads and releases every plug-in it asks).
constexpr uint32_t kLoadsPerHost = 500;
// What a crash while loading names: the library's start-up code, or the
// first call every load makes.
constexpr char kLoadFunction[] = "LoadLibrary / GetPluginInfo";

// The reason no host of a kind could start has been shown, and no host of
// it has started since: the user is told once, not at every plug-in.
std::atomic<bool> g_hostProblemShown[kHostKinds];
// The hosts' numbers, of every kind of host: no two of the run share one.
std::atomic<uint32_t> g_generations{0};
// The guests' numbers, never given twice.
std::atomic<uint32_t> g_guests{0};
// The plug-ins that failed in any host: lowercase paths, and how many (so
// that a call need not look its path up while none has).
std::mutex g_failedLock;
// By lower-case path: the function and what happened.
std::map<std::string, std::string> g_failed;  // under g_failedLock
std::atomic<uint32_t> g_failures{0};
thread_local int t_lane = 0;
// A call in progress on this thread: a second one (from a message handled
// while waiting) would overwrite the first one's request.
thread_local bool t_inCall = false;

std::string HostPath(const char* fileName) {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    size_t slash = folder.find_last_of('\\');
    folder.resize(slash == std::string::npos ? 0 : slash + 1);
    return folder + fileName;
}

std::string Lowercase(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

bool Passed(DWORD now, DWORD deadline) { return static_cast<LONG>(now - deadline) >= 0; }

// What a plug-in is asked before its own work begins: its load (with
// GetPluginInfo(0)), its other GetPluginInfo items, its exports.
bool Preliminary(Request kind) {
    return kind == Request::kLoad || kind == Request::kRelease || kind == Request::kGetInfo ||
           kind == Request::kHasExport;
}

// The calls whose result is one of the interface's error codes.
bool ReturnsResultCode(Request kind) {
    return kind == Request::kGetPictureInfo || kind == Request::kGetPicture || kind == Request::kGetPreview ||
           kind == Request::kGetArchiveInfo || kind == Request::kGetFileInfo || kind == Request::kGetFile;
}

// An error after which the plug-in may have left its host broken: not "not
// implemented", nor the stop its own progress callback asked for.
bool IsError(int32_t result) {
    return result != susie::kSuccess && result != susie::kNotImplemented && result != susie::kAborted;
}

bool AnyFailed(const std::string& pluginPath) {
    if (g_failures.load() == 0) return false;
    std::lock_guard<std::mutex> lock(g_failedLock);
    return g_failed.count(Lowercase(pluginPath)) != 0;
}

// A block of the reply as a handle of this process, exactly as large as
// the plug-in's: a fixed block, also of no bytes (one that locks, unlike a
// movable block of size 0).
HLOCAL CopyToLocal(const char* data, const hostlink::Span& span) {
    if (!span.present) return nullptr;
    HLOCAL h = LocalAlloc(LMEM_FIXED, span.size);
    if (h && span.size) hostlink::CopyOnce(h, data + span.offset, span.size);
    return h;
}

static_assert(kAllLanes <= 32, "a guest keeps its lanes as bits");

// A 64-bit plug-in's number as the program's record holds it.
uint32_t Narrowed(uint64_t value) { return value > 0xFFFFFFFFu ? kBeyond32Bits : static_cast<uint32_t>(value); }

// The program's own record of a 64-bit one, narrow or wide.
template <typename Record, typename Record64>
Record FromRecord64(const Record64& from) {
    Record to{};
    std::memcpy(to.method, from.method, sizeof to.method);
    to.position = Narrowed(from.position);
    to.compsize = Narrowed(from.compsize);
    to.filesize = Narrowed(from.filesize);
    // A time past 2106 is none the program can show.
    to.timestamp = from.timestamp > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(from.timestamp);
    static_assert(sizeof to.path == sizeof from.path && sizeof to.filename == sizeof from.filename);
    std::memcpy(to.path, from.path, sizeof to.path);
    std::memcpy(to.filename, from.filename, sizeof to.filename);
    to.crc = from.crc;
    return to;
}

// A table of a host's records as the program's: read within the block,
// record by record, up to the first ending one, and ended again here. Each
// record is read once, into the new table's place for it.
template <typename Record, typename Record64>
HLOCAL TableFromRecords64(const char* data, const hostlink::Span& block) {
    if (!block.present) return nullptr;
    const size_t available = block.size / sizeof(Record64);
    HLOCAL table = LocalAlloc(LMEM_FIXED, (available + 1) * sizeof(Record));
    if (!table) return nullptr;
    auto* records = static_cast<Record*>(table);
    size_t count = 0;
    for (; count < available; ++count) {
        Record64 from;
        hostlink::CopyOnce(&from, data + block.offset + count * sizeof(Record64), sizeof from);
        if (from.method[0] == 0) break;
        records[count] = FromRecord64<Record>(from);
    }
    std::memset(&records[count], 0, sizeof(Record));
    return table;
}

// The records of tarnwick-host64.exe's replies.
class X64Records : public ReplyRecords {
public:
    susie::PictureInfoRecord PictureInfo(const hostlink::Reply& reply) const override {
        susie::PictureInfoRecord64 from;
        std::memcpy(&from, reply.pictureInfo, sizeof from);
        susie::PictureInfoRecord to{};
        to.left = from.left;
        to.top = from.top;
        to.width = from.width;
        to.height = from.height;
        to.x_density = from.x_density;
        to.y_density = from.y_density;
        to.colorDepth = from.colorDepth;
        return to;
    }
    susie::FileEntryRecord FileInfo(const hostlink::Reply& reply) const override {
        susie::FileEntryRecord64 from;
        std::memcpy(&from, reply.fileInfo, sizeof from);
        return FromRecord64<susie::FileEntryRecord>(from);
    }
    susie::FileEntryRecordW FileInfoW(const hostlink::Reply& reply) const override {
        susie::FileEntryRecordW64 from;
        std::memcpy(&from, reply.fileInfo, sizeof from);
        return FromRecord64<susie::FileEntryRecordW>(from);
    }
    HLOCAL EntryTable(const char* data, const hostlink::Span& block) const override {
        return TableFromRecords64<susie::FileEntryRecord, susie::FileEntryRecord64>(data, block);
    }
    HLOCAL EntryTableW(const char* data, const hostlink::Span& block) const override {
        return TableFromRecords64<susie::FileEntryRecordW, susie::FileEntryRecordW64>(data, block);
    }
};

const ReplyRecords kNativeRecords;
const X64Records kX64Records;
const HostKind kNativeHost = {hostlink::kHostFileName, &kNativeRecords, 0};
const HostKind kX64Host = {hostlink::kHost64FileName, &kX64Records, 1};

}  // namespace

HLOCAL CopyReplyBlock(const char* data, const hostlink::Span& span) { return CopyToLocal(data, span); }

susie::PictureInfoRecord ReplyRecords::PictureInfo(const hostlink::Reply& reply) const {
    susie::PictureInfoRecord info;
    std::memcpy(&info, reply.pictureInfo, sizeof info);
    info.hInfo = nullptr;
    return info;
}

susie::FileEntryRecord ReplyRecords::FileInfo(const hostlink::Reply& reply) const {
    susie::FileEntryRecord info;
    std::memcpy(&info, reply.fileInfo, sizeof info);
    return info;
}

susie::FileEntryRecordW ReplyRecords::FileInfoW(const hostlink::Reply& reply) const {
    susie::FileEntryRecordW info;
    std::memcpy(&info, reply.fileInfo, sizeof info);
    return info;
}

HLOCAL ReplyRecords::EntryTable(const char* data, const hostlink::Span& block) const {
    return CopyToLocal(data, block);
}

HLOCAL ReplyRecords::EntryTableW(const char* data, const hostlink::Span& block) const {
    return CopyToLocal(data, block);
}

const HostKind& NativeHost() { return kNativeHost; }
const HostKind& X64Host() { return kX64Host; }

struct PluginHost::Connection {
    SharedChannel channel;
    UniqueKernelHandle process;
    uint32_t loads = 0;
    // The requests sent: the program's own count, whatever the host's
    // memory says.
    LONG sent = 0;
    // When the last reply came: a host idle for a while is asked whether
    // it still runs before the next request (asking costs a trip to the
    // system, some 20 µs under Wine, too much for every call).
    DWORD lastReply = 0;
    // The slot of each guest's copy in this host.
    std::unordered_map<uint32_t, uint32_t> guests;
    // What the program knows of the host, for telling who brought it down:
    // the plug-in of each slot, and of each plug-in (by its path as the
    // caller names it) whether its first request here came right after
    // another plug-in's, whether it has made a call of its own work here,
    // and the function it was last asked; the last plug-in asked (with its
    // record, so that a run of one plug-in's calls looks nothing up), and
    // the one that returned an error here (the next other plug-in gets a
    // fresh host).
    struct Plugin {
        bool startedAfterOther = false;
        bool settled = false;
        const char* lastFunction = "";
    };
    std::map<uint32_t, std::string> slots;
    std::map<std::string, Plugin> plugins;
    std::string lastCaller;
    Plugin* last = nullptr;
    std::string tainted;

    uint32_t SlotOf(uint32_t guest) const {
        auto found = guests.find(guest);
        return found == guests.end() ? 0 : found->second;
    }

    // A reply came to caller's request.
    void Answered(const std::string& caller, Plugin& plugin, const char* function) {
        plugin.lastFunction = function;
        if (last != &plugin) {
            lastCaller = caller;
            last = &plugin;
        }
        lastReply = GetTickCount();
    }

    // The record of the plug-in that makes this request, made at its first.
    Plugin& For(const std::string& caller) {
        if (last && caller == lastCaller) return *last;
        auto [found, made] = plugins.try_emplace(caller);
        if (made) found->second.startedAfterOther = !lastCaller.empty();
        return found->second;
    }
};

// One host and the lock its calls take turns under.
struct PluginHost::Lane {
    const HostKind* kind = nullptr;
    int number = 0;
    std::mutex callLock;
    Connection* connection = nullptr;  // under callLock
    std::atomic<uint32_t> generation{0};
    std::atomic<HANDLE> process{nullptr};
};

// Who the user is told of, once the lane's lock is let go.
struct PluginHost::Verdict {
    struct Told {
        std::string path;
        std::string function;
        std::string what;
        bool first;  // not told of before, in any lane
    };
    std::vector<Told> told;
    std::string hostProblem;
    const char* hostFile = "";
    bool hostProblemFirst = false;  // not told of since a host last started
    // The last exchange of the turn ended in a failure that is told of: its
    // call's result stands for no more than that.
    bool lastTold = false;

    bool HasNews() const { return !told.empty() || !hostProblem.empty(); }
};

// A request as written, for the wait and for reading what it came to.
struct PluginHost::Written {
    AwaitedCall call;
    // The request came right after another plug-in's in this host.
    bool afterOther = false;
    Connection::Plugin* plugin = nullptr;
};

PluginHost::PluginHost() : lanes_(new Lane[kHostKinds * kAllLanes]) {
    for (const HostKind* kind : {&kNativeHost, &kX64Host}) {
        for (int lane = 0; lane < kAllLanes; ++lane) {
            lanes_[kind->index * kAllLanes + lane].kind = kind;
            lanes_[kind->index * kAllLanes + lane].number = lane;
        }
    }
}

PluginHost& PluginHost::Instance() {
    static PluginHost* host = new PluginHost();
    return *host;
}

PluginHost::Lane& PluginHost::LaneOf(const HostKind& kind, int lane) const {
    return lanes_[kind.index * kAllLanes + std::clamp(lane, 0, kAllLanes - 1)];
}

uint32_t PluginHost::Generation(int lane, const HostKind& kind) const {
    return LaneOf(kind, lane).generation.load();
}
uint32_t PluginHost::Generation() const { return Generation(t_lane); }
HANDLE PluginHost::Process(int lane, const HostKind& kind) const { return LaneOf(kind, lane).process.load(); }

bool PluginHost::HasFailed(const std::string& pluginPath) const { return AnyFailed(pluginPath); }

std::string PluginHost::FailureOf(const std::string& pluginPath) const {
    std::lock_guard<std::mutex> lock(g_failedLock);
    auto it = g_failed.find(Lowercase(pluginPath));
    return it == g_failed.end() ? std::string() : it->second;
}

void PluginHost::Forgive(const std::string& pluginPath) {
    std::lock_guard<std::mutex> lock(g_failedLock);
    if (g_failed.erase(Lowercase(pluginPath)) != 0) --g_failures;
}

bool PluginHost::Unavailable(const HostKind& kind) const { return g_hostProblemShown[kind.index].load(); }

uint32_t PluginHost::Load(Guest& guest) {
    guest.id = ++g_guests;
    uint32_t type = 0;
    if (Turn(t_lane, guest, nullptr, false, nullptr, &type) != Step::kReturned) type = 0;
    if (type == 0) guest.id = 0;
    return type;
}

HostCallEnd PluginHost::Call(const Guest& guest, const HostRequest& request, const ReplyReader& readReply) {
    bool retry = false;
    for (int turn = 0; turn < 4;) {
        if (AnyFailed(guest.path)) return HostCallEnd::kFailed;
        switch (Turn(t_lane, guest, &request, retry, &readReply, nullptr)) {
        case Step::kReturned: return HostCallEnd::kReturned;
        case Step::kAborted: return HostCallEnd::kAborted;
        case Step::kNoMemory: return HostCallEnd::kNoMemory;
        case Step::kFailed: return HostCallEnd::kFailed;
        case Step::kLoadedFirst: continue;
        case Step::kReload: ++turn; continue;
        case Step::kRetry:
            if (retry) return HostCallEnd::kFailed;
            retry = true;
            ++turn;
            continue;
        }
    }
    return HostCallEnd::kFailed;
}

void PluginHost::Release(Guest& guest) {
    if (guest.id == 0) return;
    HostRequest request;
    request.kind = Request::kRelease;
    request.function = "FreeLibrary";
    const ReplyReader ignore = [](const hostlink::Reply&, const char*) {};
    // Only from the hosts it was loaded in: a later one never had it. (A
    // settings dialog's host has gone with its dialog.)
    const uint32_t lanes = guest.lanes.exchange(0);
    for (int lane = 0; lane < kHostLanes; ++lane) {
        if (lanes & (1u << lane)) Turn(lane, guest, &request, false, &ignore, nullptr);
    }
    guest.id = 0;
}

bool PluginHost::Start(Lane& lane, std::string* problem) {
    auto connection = std::make_unique<Connection>();
    if (!connection->channel.Create()) {
        *problem = "CreateFileMapping: " + SystemErrorText(GetLastError());
        return false;
    }
    const HostRights rights = lane.number == kSettingsLane ? HostRights::kUser : HostRights::kRestricted;
    if (!StartHostProcess(HostPath(lane.kind->fileName), rights, connection->channel, &connection->process,
                          problem)) {
        return false;
    }
    g_hostProblemShown[lane.kind->index] = false;
    lane.process = connection->process.get();
    lane.connection = connection.release();
    lane.generation = ++g_generations;
    return true;
}

void PluginHost::Stop() {
    for (int lane = 0; lane < kAllLanes; ++lane) EndLane(lane);
}

void PluginHost::EndLane(int lane) {
    for (const HostKind* kind : {&kNativeHost, &kX64Host}) {
        Lane& ended = LaneOf(*kind, lane);
        std::lock_guard<std::mutex> lock(ended.callLock);
        EndConnection(ended);
    }
}

void PluginHost::EndConnection(Lane& lane) {
    if (!lane.connection) return;
    TerminateProcess(lane.connection->process.get(), 1);
    WaitForSingleObject(lane.connection->process.get(), 5000);
    lane.process = nullptr;
    delete lane.connection;
    lane.connection = nullptr;
    lane.generation = 0;
}

void PluginHost::Blame(const std::string& pluginPath, const char* function, const std::string& what,
                       Verdict& verdict) {
    bool first = false;
    {
        std::lock_guard<std::mutex> failedLock(g_failedLock);
        first = g_failed.emplace(Lowercase(pluginPath), std::string(function) + ": " + what).second;
        if (first) ++g_failures;
    }
    verdict.told.push_back({pluginPath, function, what, first});
    verdict.lastTold = true;
}

void PluginHost::Tell(const Verdict& verdict) {
    // A plug-in that failed in two lanes at once is told of once.
    for (const Verdict::Told& failed : verdict.told) {
        if (failed.first) TellPluginFailure({failed.path, failed.function, failed.what});
    }
    // Once until a host starts again; the calls after it fail as the
    // operation that made them says.
    if (verdict.hostProblemFirst) TellHostFailure({verdict.hostFile, verdict.hostProblem});
    SetReportedPluginFailure(verdict.lastTold && FailuresAreTold());
}

PluginHost::Step PluginHost::Turn(int laneNumber, const Guest& guest, const HostRequest* request, bool retry,
                                  const ReplyReader* readReply, uint32_t* loadedType) {
    if (t_inCall) return Step::kFailed;
    t_inCall = true;
    struct Leave {
        ~Leave() { t_inCall = false; }
    } leave;

    Verdict verdict;
    Step step = Step::kReturned;
    {
        Lane& lane = LaneOf(*guest.kind, laneNumber);
        std::lock_guard<std::mutex> lock(lane.callLock);
        const bool here = lane.connection && lane.connection->SlotOf(guest.id) != 0;
        const bool releasing = request && request->kind == Request::kRelease;
        // Nothing to free in a host that never had it, or has gone.
        if (releasing && !here) return Step::kReturned;
        SetReportedPluginFailure(false);
        if (!here) {
            uint32_t type = 0;
            if (!LoadLocked(lane, laneNumber, guest, retry, verdict, &type)) {
                step = Step::kFailed;
            } else if (request && verdict.HasNews()) {
                // Those to blame for what happened in the load hear of it
                // before the request runs.
                step = Step::kLoadedFirst;
            }
            if (loadedType) *loadedType = type;
        }
        if (request && step == Step::kReturned) {
            step = Exchange(lane, laneNumber, guest, *request, retry, *readReply, verdict);
            if (releasing && lane.connection) lane.connection->guests.erase(guest.id);
        }
    }
    Tell(verdict);
    return step;
}

uint32_t PluginHost::LoadLocked(Lane& lane, int laneNumber, const Guest& guest, bool retry, Verdict& verdict,
                                uint32_t* type) {
    HostRequest request;
    request.kind = Request::kLoad;
    request.text = guest.path;
    request.function = kLoadFunction;
    uint32_t slot = 0;
    guest.loadFailure = {};
    const ReplyReader readReply = [&](const hostlink::Reply& r, const char*) {
        *type = static_cast<uint32_t>(r.result);
        slot = r.resultSlot;
        guest.wideExports = r.wideExports;
        guest.loadFailure = {true, r.loadError, r.refusedType};
    };
    Step step = Exchange(lane, laneNumber, guest, request, retry, readReply, verdict);
    if (step == Step::kRetry && !AnyFailed(guest.path)) {
        step = Exchange(lane, laneNumber, guest, request, true, readReply, verdict);
    }
    if (step != Step::kReturned || *type == 0 || slot == 0) {
        *type = 0;
        return 0;
    }
    guest.lanes |= 1u << laneNumber;
    return slot;
}

void PluginHost::Upkeep(Lane& lane, const std::string& caller, Request kind) {
    Connection* old = lane.connection;
    if (!old) return;
    // Before the request, without blaming anyone: a host that has ended
    // meanwhile (it says so when a thread a plug-in left behind crashed
    // between calls; one idle for a while is asked), one that a plug-in may
    // have left broken by an error, and one that has loaded as many
    // plug-ins as it should. The plug-ins loaded in the old host load again
    // in the new one at their next call.
    const bool ended = old->channel.Control()->ended ||
                       (Passed(GetTickCount(), old->lastReply + kIdleBeforeAsking) &&
                        WaitForSingleObject(old->process.get(), 0) == WAIT_OBJECT_0);
    const bool leftBroken = !old->tainted.empty() && old->tainted != caller;
    const bool worn = kind == Request::kLoad && old->loads >= kLoadsPerHost;
    if (ended || leftBroken || worn) EndConnection(lane);
}

PluginHost::Step PluginHost::Exchange(Lane& lane, int laneNumber, const Guest& guest, const HostRequest& request,
                                      bool retry, const ReplyReader& readReply, Verdict& verdict) {
    verdict.lastTold = false;
    const std::string& caller = guest.path;
    Upkeep(lane, caller, request.kind);
    uint32_t slot = 0;
    if (request.kind != Request::kLoad) {
        slot = lane.connection ? lane.connection->SlotOf(guest.id) : 0;
        if (slot == 0) return Step::kReload;
    }
    if (!lane.connection) {
        std::string problem;
        if (!Start(lane, &problem)) {
            verdict.hostProblem = problem;
            verdict.hostFile = lane.kind->fileName;
            verdict.hostProblemFirst = !g_hostProblemShown[lane.kind->index].exchange(true);
            verdict.lastTold = verdict.hostProblemFirst;
            return Step::kFailed;
        }
    }
    Connection& connection = *lane.connection;
    if (request.kind == Request::kLoad) ++connection.loads;

    Written written;
    // The shared images count the lanes of every kind.
    const int hostLane = lane.kind->index * kAllLanes + laneNumber;
    if (!Write(connection, hostLane, lane.generation, request, slot)) return Step::kNoMemory;
    ControlBlock* control = connection.channel.Control();
    written.afterOther = !connection.lastCaller.empty() && connection.lastCaller != caller;
    written.plugin = &connection.For(caller);
    written.call.expected = ++connection.sent;
    // Read before the host can take the request: only calls of the progress
    // callback from here on count.
    written.call.progressBefore = control->progress;
    written.call.withProgress = (request.options & hostlink::kWithProgress) != 0;
    written.call.untimed = request.untimed;
    written.call.plugin = &caller;
    written.call.function = request.function;
    SharedChannel::Send(&control->requestSeq, &control->hostSleeping, connection.channel.RequestEvent());
    if (request.whileWaiting) request.whileWaiting();
    return ReadOutcome(lane, guest, request, retry, written, readReply, verdict);
}

bool PluginHost::Write(Connection& connection, int hostLane, uint32_t generation, const HostRequest& request,
                       uint32_t slot) {
    SharedChannel& channel = connection.channel;
    ControlBlock* control = channel.Control();
    // The request's data, then its fields.
    SharedImageInput image;
    const bool mapped = request.inputIsImage && request.input &&
                        FindSharedImage(request.input, request.inputSize, connection.process.get(), hostLane,
                                        generation, &image);
    const std::vector<uint32_t> closedImages = TakeClosedSharedImages(hostLane, generation);
    const uint32_t closedBytes = static_cast<uint32_t>(closedImages.size() * sizeof(uint32_t));
    // A text ends in a NUL of its characters' width.
    const uint32_t nul = request.wide ? sizeof(wchar_t) : 1;
    uint32_t room = hostlink::SpanWriter::Room(static_cast<uint32_t>(request.text.size() + nul)) +
                    hostlink::SpanWriter::Room(static_cast<uint32_t>(request.text2.size() + nul)) +
                    hostlink::SpanWriter::Room(mapped ? 0 : request.inputSize) +
                    hostlink::SpanWriter::Room(closedBytes);
    char* data = channel.Reserve(room);
    if (!data) return false;
    hostlink::SpanWriter writer(data);
    auto putText = [&](std::string_view text) {
        char* where = nullptr;
        hostlink::Span span = writer.Skip(static_cast<uint32_t>(text.size() + nul), &where);
        std::memcpy(where, text.data(), text.size());
        std::memset(where + text.size(), 0, nul);
        return span;
    };
    control->text = putText(request.text);
    control->text2 = putText(request.text2);
    control->input = request.input && !mapped ? writer.Put(request.input, request.inputSize) : hostlink::Span{};
    control->image = mapped ? image.handle : 0;
    control->imageOffset = image.offset;
    control->imageSize = image.size;
    control->closedImages = closedBytes ? writer.Put(closedImages.data(), closedBytes) : hostlink::Span{};
    control->request = request.kind;
    control->slot = slot;
    control->len = request.len;
    control->flag = request.flag;
    control->options = request.options | (request.wide ? hostlink::kWideNames : 0);
    control->window = request.window;
    control->abort = 0;
    return true;
}

PluginHost::Step PluginHost::ReadOutcome(Lane& lane, const Guest& guest, const HostRequest& request, bool retry,
                                         const Written& written, const ReplyReader& readReply, Verdict& verdict) {
    Connection& connection = *lane.connection;
    SharedChannel& channel = connection.channel;
    const std::string& caller = guest.path;
    Connection::Plugin& plugin = *written.plugin;
    std::string what;
    const Waited waited = AwaitReply(channel, connection.process.get(), written.call, &what);
    if (waited == Waited::kStopped) {
        // Stopped by the user: the host goes (its plug-in may still be at
        // work), and nobody is blamed.
        EndConnection(lane);
        return Step::kAborted;
    }
    uint32_t faultSlot = 0;
    if (waited == Waited::kReplied) {
        hostlink::Reply reply;
        const char* replyData = nullptr;
        const bool intact = hostlink::TakeReply(channel, &reply, &replyData);
        if (intact && reply.outcome == hostlink::Outcome::kReturned) {
            if (request.kind == Request::kLoad && reply.result != 0 && reply.resultSlot != 0) {
                connection.slots[reply.resultSlot] = caller;
                connection.guests[guest.id] = reply.resultSlot;
            }
            if (!Preliminary(request.kind)) plugin.settled = true;
            if (ReturnsResultCode(request.kind) && IsError(reply.result) && connection.tainted.empty()) {
                connection.tainted = caller;
            }
            connection.Answered(caller, plugin, request.function);
            readReply(reply, replyData);
            return Step::kReturned;
        }
        if (intact && reply.outcome == hostlink::Outcome::kNoMemory) {
            connection.Answered(caller, plugin, request.function);
            return Step::kNoMemory;
        }
        if (intact && reply.outcome == hostlink::Outcome::kBadRequest) return Step::kFailed;
        if (intact && reply.outcome == hostlink::Outcome::kCrashed) {
            what = ExceptionText(reply.exceptionCode, reply.exceptionAddress);
            faultSlot = reply.faultSlot;
        } else {
            // The host's memory is the plug-in's too: a reply whose blocks
            // lie outside the data area was written over by it.
            what = "応答が壊れています";
        }
    }

    // The host crashed (and ends itself) or hung: whatever it holds may be
    // broken, so it goes, and the next call starts a new one with the
    // plug-ins loaded afresh. Whose fault it was:
    Step end = Step::kFailed;
    auto culprit = faultSlot ? connection.slots.find(faultSlot) : connection.slots.end();
    if (culprit != connection.slots.end() && culprit->second != caller) {
        // Another plug-in's code: a thread it left running. The call itself
        // goes to a fresh host once more.
        const std::string function =
            std::string(connection.For(culprit->second).lastFunction) + " の後に残したスレッド";
        Blame(culprit->second, function.c_str(), what, verdict);
        if (!retry) end = Step::kRetry;
    } else if (culprit == connection.slots.end() && !retry && !caller.empty() && !plugin.settled &&
               (written.afterOther || plugin.startedAfterOther)) {
        // Nobody can tell whose, and the plug-in was at its first steps
        // (loading, GetPluginInfo, its first call) in a host that had run
        // another's call just before: a fresh host tells.
        end = Step::kRetry;
    } else {
        Blame(caller, request.function, what, verdict);
    }
    EndConnection(lane);
    return end;
}

int CurrentHostLane() { return t_lane; }

ScopedHostLane::ScopedHostLane(int lane) : previous_(t_lane) { t_lane = std::clamp(lane, 0, kHostLanes - 1); }
ScopedHostLane::~ScopedHostLane() { t_lane = previous_; }

ScopedSettingsHost::ScopedSettingsHost() : previous_(t_lane) { t_lane = kSettingsLane; }
ScopedSettingsHost::~ScopedSettingsHost() {
    t_lane = previous_;
    PluginHost::Instance().EndLane(kSettingsLane);
}

}  // namespace core
