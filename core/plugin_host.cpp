#include "plugin_host.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "host_process.h"
#include "message_box.h"
#include "plugin_failure.h"
#include "shared_channel.h"
#include "shared_images.h"
#include "slow_call_prompt.h"
#include "system_error.h"

namespace core {
namespace {

using hostlink::ControlBlock;
using hostlink::Request;
using hostlink::SharedChannel;

// A host that slept takes about a hundred microseconds to wake: spinning
// longer than that spares a second wake on this side.
constexpr int kSpinMicroseconds = 300;
// How often a sleeping wait looks at the clock, the cancel flag and the
// plug-in's progress; more often while a window of ours waits for the user,
// so that its buttons answer at once.
constexpr DWORD kWaitSlice = 50;
constexpr DWORD kWindowSlice = 15;
// After the user asked to stop, how long a plug-in may take to notice.
constexpr DWORD kCancelGrace = 1000;
// How long a host may take to take a request (a new host starts first)
// before the call fails, when the plug-in's own limit is shorter.
constexpr DWORD kTakeAllowance = 30000;
// A call that reports progress gets its limit again each time, but never
// more than this many limits from when the host took it: one that reports
// forever (a loop gone wrong, or a plug-in that only pretends) still ends.
constexpr DWORD kProgressBound = 10;
// How long a call on the thread the user waits on runs before its window
// shows, as slow network calls elsewhere in Windows do.
constexpr DWORD kWindowAfter = 1000;
// How long a host is left idle before it is asked whether it still runs.
constexpr DWORD kIdleBeforeAsking = 20;
// How many plug-ins one host loads before a fresh one takes over. Each load
// of a DLL built with a static runtime of the kind ours use keeps one of
// the process's thread-local slots, and a process runs out after about a
// thousand loads (the selection loads and releases every plug-in it asks).
constexpr uint32_t kLoadsPerHost = 500;

std::atomic<DWORD> g_timeLimit{30000};
std::atomic<SlowCallPrompt*> g_prompt{nullptr};
// The reason no host could start has been shown, and no host has started
// since: the user is told once, not at every plug-in.
std::atomic<bool> g_hostProblemShown{false};
thread_local const std::atomic<bool>* t_cancelFlag = nullptr;
thread_local int t_lane = 0;
// A call in progress on this thread: a second one (from a message handled
// while waiting) would overwrite the first one's request.
thread_local bool t_inCall = false;

std::string HostPath() {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    size_t slash = folder.find_last_of('\\');
    folder.resize(slash == std::string::npos ? 0 : slash + 1);
    return folder + hostlink::kHostFileName;
}

std::string Lowercase(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// Handles the messages other threads send to this thread's windows (a
// plug-in's dialog in the host, owned by one of ours, sends some), and
// nothing else: no input reaches the program while a plug-in runs.
void HandleSentMessages() {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

// The time limit as the message names it: whole seconds, or tenths below
// a second and between whole ones (a limit set in milliseconds).
std::string LimitText(DWORD milliseconds) {
    char text[32];
    if (milliseconds % 1000 == 0) {
        std::snprintf(text, sizeof text, "%lu 秒", static_cast<unsigned long>(milliseconds / 1000));
    } else {
        std::snprintf(text, sizeof text, "%.1f 秒", milliseconds / 1000.0);
    }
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

enum class Waited { kReplied, kHostEnded, kTimedOut, kStopped };

// Waits for the reply to request number expected, the host's end, the time
// limit, or the user. what: the failure, for the message.
Waited Await(SharedChannel& channel, HANDLE process, const HostRequest& request, LONG expected, LONG progressBefore,
             std::string* what) {
    ControlBlock* control = channel.Control();
    if (SharedChannel::SpinFor(&control->replySeq, expected, kSpinMicroseconds)) return Waited::kReplied;

    HANDLE handles[] = {channel.ReplyEvent(), process};
    const DWORD limit = g_timeLimit.load();
    const DWORD sentAt = GetTickCount();
    // The limit runs once the host has taken the request; until then only a
    // host that never takes it ends.
    DWORD startedAt = sentAt;
    bool taken = false;
    DWORD deadline = sentAt + std::max(limit, kTakeAllowance);
    DWORD bound = 0;
    bool atBound = false;
    LONG progressSeen = progressBefore;
    const bool withProgress = (request.options & hostlink::kWithProgress) != 0;
    DWORD cancelDeadline = 0;
    auto askToStop = [&](DWORD now) {
        if (cancelDeadline) return;
        InterlockedExchange(&control->abort, 1);
        cancelDeadline = now + kCancelGrace;
    };
    SlowCallPrompt* prompt = request.untimed ? nullptr : g_prompt.load();
    const bool watched = prompt && prompt->WatchesThisThread();
    std::unique_ptr<SlowCallWindow> window;
    bool opened = false, asking = false;
    unsigned shownSeconds = ~0u;
    const std::string plugin = request.pluginPath ? *request.pluginPath : std::string();
    auto open = [&] {
        if (!opened) window = prompt->Open(plugin, request.function);
        opened = true;
        return window != nullptr;
    };

    for (;;) {
        if (!SharedChannel::AnnounceSleep(&control->clientSleeping, &control->replySeq, expected)) {
            DWORD woke = MsgWaitForMultipleObjects(2, handles, FALSE, window ? kWindowSlice : kWaitSlice,
                                                   window ? QS_ALLINPUT : QS_SENDMESSAGE);
            SharedChannel::EndSleep(&control->clientSleeping);
            if (woke == WAIT_OBJECT_0 + 2) HandleSentMessages();
        }
        if (SharedChannel::Reached(&control->replySeq, expected)) return Waited::kReplied;
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process, &code);
            char text[96];
            std::snprintf(text, sizeof text, "ホストが終了しました (終了コード 0x%08lX)", static_cast<unsigned long>(code));
            *what = text;
            return Waited::kHostEnded;
        }
        const DWORD now = GetTickCount();
        if (!taken && SharedChannel::Reached(&control->taken, expected)) {
            taken = true;
            startedAt = now;
            deadline = now + limit;
            bound = now + kProgressBound * limit;
        }
        // Only a call that was given a progress callback, and whose
        // callback was called since: anything else the host's memory says
        // is the plug-in's to write.
        if (taken && withProgress && !asking) {
            const LONG progress = control->progress;
            if (progress != progressSeen) {
                progressSeen = progress;
                atBound = !Passed(bound, now + limit);
                deadline = atBound ? bound : now + limit;
            }
        }
        if (t_cancelFlag && t_cancelFlag->load()) askToStop(now);
        if (watched && Passed(now, sentAt + kWindowAfter)) open();
        if (window) {
            const unsigned seconds = (now - startedAt) / 1000;
            if (!asking && seconds != shownSeconds) {
                window->ShowWaiting(seconds);
                shownSeconds = seconds;
            }
            switch (window->Poll()) {
            case SlowCallAnswer::kStop: askToStop(now); break;
            case SlowCallAnswer::kEnd: return Waited::kStopped;
            case SlowCallAnswer::kWait:
                // The limit again, from now, and the bound with it: the
                // user has seen it run this long.
                asking = false;
                atBound = false;
                deadline = now + limit;
                bound = now + kProgressBound * limit;
                shownSeconds = ~0u;
                if (!watched) {
                    window.reset();
                    opened = false;
                }
                break;
            case SlowCallAnswer::kNone: break;
            }
        }
        if (cancelDeadline && Passed(now, cancelDeadline)) return Waited::kStopped;
        if (!request.untimed && !asking && Passed(now, deadline)) {
            if (prompt && open()) {
                window->AskAtLimit((now - startedAt) / 1000);
                asking = true;
                continue;
            }
            *what = "応答がありません (" + LimitText(atBound ? kProgressBound * limit : limit) + ")";
            return Waited::kTimedOut;
        }
    }
}

}  // namespace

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
};

PluginHost::PluginHost() : lanes_(new Lane[kAllLanes]) {}

PluginHost& PluginHost::Instance() {
    static PluginHost* host = new PluginHost;
    return *host;
}

namespace {
// The plug-ins that failed in any lane: lowercase paths.
std::mutex g_failedLock;
// By lower-case path: the function and what happened.
std::map<std::string, std::string> g_failed;  // under g_failedLock
}  // namespace

uint32_t PluginHost::Generation(int lane) const { return lanes_[lane].generation.load(); }
uint32_t PluginHost::Generation() const { return Generation(t_lane); }
HANDLE PluginHost::Process(int lane) const { return lanes_[std::clamp(lane, 0, kAllLanes - 1)].process.load(); }

bool PluginHost::HasFailed(const std::string& pluginPath) const {
    std::lock_guard<std::mutex> lock(g_failedLock);
    return g_failed.count(Lowercase(pluginPath)) != 0;
}

std::string PluginHost::FailureOf(const std::string& pluginPath) const {
    std::lock_guard<std::mutex> lock(g_failedLock);
    auto it = g_failed.find(Lowercase(pluginPath));
    return it == g_failed.end() ? std::string() : it->second;
}

void PluginHost::Forgive(const std::string& pluginPath) {
    std::lock_guard<std::mutex> lock(g_failedLock);
    g_failed.erase(Lowercase(pluginPath));
}

bool PluginHost::Unavailable() const { return g_hostProblemShown.load(); }

bool PluginHost::Start(Lane& lane, std::string* problem) {
    auto connection = std::make_unique<Connection>();
    if (!connection->channel.Create()) {
        *problem = "CreateFileMapping: " + SystemErrorText(GetLastError());
        return false;
    }
    const HostRights rights = &lane == &lanes_[kSettingsLane] ? HostRights::kUser : HostRights::kRestricted;
    if (!StartHostProcess(HostPath(), rights, connection->channel, &connection->process, problem)) return false;
    g_hostProblemShown = false;
    lane.process = connection->process.get();
    lane.connection = connection.release();
    lane.generation = ++generations_;
    return true;
}

void PluginHost::Stop() {
    for (int lane = 0; lane < kAllLanes; ++lane) EndLane(lane);
}

void PluginHost::EndLane(int lane) {
    Lane& ended = lanes_[std::clamp(lane, 0, kAllLanes - 1)];
    std::lock_guard<std::mutex> lock(ended.callLock);
    EndConnection(ended);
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
        if (first) ++failures_;
    }
    verdict.told.push_back({pluginPath, function, what, first});
}

HostCallEnd PluginHost::Call(const HostRequest& request, const ReplyReader& readReply) {
    if (t_inCall) return HostCallEnd::kFailed;
    t_inCall = true;
    struct Leave {
        ~Leave() { t_inCall = false; }
    } leave;
    ForgetReportedPluginFailure();

    Verdict verdict;
    HostCallEnd end;
    {
        const int laneNumber = t_lane;
        Lane& lane = lanes_[laneNumber];
        std::lock_guard<std::mutex> lock(lane.callLock);
        end = CallLocked(lane, laneNumber, request, readReply, verdict);
    }
    // A plug-in that failed in two lanes at once is told of once.
    for (const Verdict::Told& told : verdict.told) {
        if (told.first) {
            ReportPluginFailure(told.path, told.function.c_str(), told.what);
        } else {
            NotePluginFailureReported();
        }
    }
    // Once until a host starts again; the calls after it fail as the
    // operation that made them says.
    if (!verdict.hostProblem.empty() && !g_hostProblemShown.exchange(true)) {
        const std::string text = std::string("プラグインを動かすホスト ") + hostlink::kHostFileName +
                                 " を起動できません。\n" + verdict.hostProblem + "\n\nプラグインは使えません。";
        ShowMessageBox(nullptr, text.c_str(), kHostFailureCaption, MB_OK | MB_ICONERROR);
        NotePluginFailureReported();
    }
    return end;
}

HostCallEnd PluginHost::CallLocked(Lane& lane, int laneNumber, const HostRequest& request,
                                   const ReplyReader& readReply, Verdict& verdict) {
    static const std::string kNobody;
    const std::string& caller = request.pluginPath ? *request.pluginPath : kNobody;
    if (Connection* old = lane.connection) {
        // Before the request, without blaming anyone: a host that has ended
        // meanwhile (it says so when a thread a plug-in left behind crashed
        // between calls; one idle for a while is asked), one that a plug-in
        // may have left broken by an error, and one that has loaded as many
        // plug-ins as it should. The plug-ins loaded in the old host load
        // again in the new one at their next call.
        const bool ended = old->channel.Control()->ended ||
                           (Passed(GetTickCount(), old->lastReply + kIdleBeforeAsking) &&
                            WaitForSingleObject(old->process.get(), 0) == WAIT_OBJECT_0);
        const bool leftBroken = !old->tainted.empty() && old->tainted != caller;
        const bool worn = request.kind == Request::kLoad && old->loads >= kLoadsPerHost;
        if (ended || leftBroken || worn) EndConnection(lane);
    }
    if (request.kind != Request::kLoad && (!lane.connection || request.generation != lane.generation)) {
        return HostCallEnd::kReload;
    }
    if (!lane.connection) {
        std::string problem;
        if (!Start(lane, &problem)) {
            verdict.hostProblem = problem;
            return HostCallEnd::kFailed;
        }
    }
    Connection& connection = *lane.connection;
    if (request.kind == Request::kLoad) ++connection.loads;
    const uint32_t generation = lane.generation;
    SharedChannel& channel = connection.channel;
    ControlBlock* control = channel.Control();

    // The request's data, then its fields.
    SharedImageInput image;
    const bool mapped = request.inputIsImage && request.input &&
                        FindSharedImage(request.input, request.inputSize, connection.process.get(), laneNumber,
                                        generation, &image);
    const std::vector<uint32_t> closedImages = TakeClosedSharedImages(laneNumber, generation);
    const uint32_t closedBytes = static_cast<uint32_t>(closedImages.size() * sizeof(uint32_t));
    uint32_t room = hostlink::SpanWriter::Room(static_cast<uint32_t>(request.text.size() + 1)) +
                    hostlink::SpanWriter::Room(static_cast<uint32_t>(request.text2.size() + 1)) +
                    hostlink::SpanWriter::Room(mapped ? 0 : request.inputSize) +
                    hostlink::SpanWriter::Room(closedBytes);
    char* data = channel.Reserve(room);
    if (!data) return HostCallEnd::kNoMemory;
    hostlink::SpanWriter writer(data);
    auto putText = [&](std::string_view text) {
        char* where = nullptr;
        hostlink::Span span = writer.Skip(static_cast<uint32_t>(text.size() + 1), &where);
        std::memcpy(where, text.data(), text.size());
        where[text.size()] = '\0';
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
    control->slot = request.slot;
    control->len = request.len;
    control->flag = request.flag;
    control->options = request.options;
    control->window = request.window;
    control->abort = 0;
    const bool afterOther = !connection.lastCaller.empty() && connection.lastCaller != caller;
    Connection::Plugin& plugin = connection.For(caller);
    const LONG expected = ++connection.sent;
    // Read before the host can take the request: only calls of the progress
    // callback from here on count.
    const LONG progressBefore = control->progress;
    SharedChannel::Send(&control->requestSeq, &control->hostSleeping, channel.RequestEvent());
    if (request.whileWaiting) request.whileWaiting();

    std::string what;
    const Waited waited = Await(channel, connection.process.get(), request, expected, progressBefore, &what);
    if (waited == Waited::kStopped) {
        // Stopped by the user: the host goes (its plug-in may still be at
        // work), and nobody is blamed.
        EndConnection(lane);
        return HostCallEnd::kAborted;
    }
    uint32_t faultSlot = 0;
    if (waited == Waited::kReplied) {
        hostlink::Reply reply;
        const char* replyData = nullptr;
        const bool intact = hostlink::TakeReply(channel, &reply, &replyData);
        if (intact && reply.outcome == hostlink::Outcome::kReturned) {
            if (request.kind == Request::kLoad && reply.result != 0 && reply.resultSlot != 0) {
                connection.slots[reply.resultSlot] = request.pluginPath ? *request.pluginPath : std::string();
            }
            if (!Preliminary(request.kind)) plugin.settled = true;
            if (ReturnsResultCode(request.kind) && IsError(reply.result) && connection.tainted.empty()) {
                connection.tainted = caller;
            }
            connection.Answered(caller, plugin, request.function);
            readReply(reply, replyData);
            return HostCallEnd::kReturned;
        }
        if (intact && reply.outcome == hostlink::Outcome::kNoMemory) {
            connection.Answered(caller, plugin, request.function);
            return HostCallEnd::kNoMemory;
        }
        if (intact && reply.outcome == hostlink::Outcome::kBadRequest) return HostCallEnd::kFailed;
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
    HostCallEnd end = HostCallEnd::kFailed;
    auto culprit = faultSlot ? connection.slots.find(faultSlot) : connection.slots.end();
    if (culprit != connection.slots.end() && culprit->second != caller) {
        // Another plug-in's code: a thread it left running. The call itself
        // goes to a fresh host once more.
        const std::string function =
            std::string(connection.For(culprit->second).lastFunction) + " の後に残したスレッド";
        Blame(culprit->second, function.c_str(), what, verdict);
        if (!request.retry) end = HostCallEnd::kRetry;
    } else if (culprit == connection.slots.end() && !request.retry && !caller.empty() && !plugin.settled &&
               (afterOther || plugin.startedAfterOther)) {
        // Nobody can tell whose, and the plug-in was at its first steps
        // (loading, GetPluginInfo, its first call) in a host that had run
        // another's call just before: a fresh host tells.
        end = HostCallEnd::kRetry;
    } else if (request.pluginPath) {
        Blame(*request.pluginPath, request.function, what, verdict);
    }
    EndConnection(lane);
    return end;
}

void SetPluginTimeLimit(DWORD milliseconds) { g_timeLimit = milliseconds ? milliseconds : 1; }
DWORD PluginTimeLimit() { return g_timeLimit; }

void SetSlowCallPrompt(SlowCallPrompt* prompt) { g_prompt = prompt; }

ScopedPluginCancelFlag::ScopedPluginCancelFlag(const std::atomic<bool>* flag) : previous_(t_cancelFlag) {
    t_cancelFlag = flag;
}
ScopedPluginCancelFlag::~ScopedPluginCancelFlag() { t_cancelFlag = previous_; }
const std::atomic<bool>* ScopedPluginCancelFlag::Current() { return t_cancelFlag; }

int CurrentHostLane() { return t_lane; }

ScopedHostLane::ScopedHostLane(int lane) : previous_(t_lane) { t_lane = std::clamp(lane, 0, kHostLanes - 1); }
ScopedHostLane::~ScopedHostLane() { t_lane = previous_; }

ScopedSettingsHost::ScopedSettingsHost() : previous_(t_lane) { t_lane = kSettingsLane; }
ScopedSettingsHost::~ScopedSettingsHost() {
    t_lane = previous_;
    PluginHost::Instance().EndLane(kSettingsLane);
}

}  // namespace core
