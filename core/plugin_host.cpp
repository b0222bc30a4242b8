#include "plugin_host.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "plugin_failure.h"
#include "shared_images.h"
#include "shared_channel.h"

namespace core {
namespace {

using hostlink::ControlBlock;
using hostlink::SharedChannel;

// A host that slept takes about a hundred microseconds to wake: spinning
// longer than that spares a second wake on this side.
constexpr int kSpinMicroseconds = 300;
// How often a sleeping wait looks at the clock, the cancel flag and the
// plug-in's progress.
constexpr DWORD kWaitSlice = 50;
// After the user asked to stop, how long a plug-in may take to notice.
constexpr DWORD kCancelGrace = 1000;
// How long a host may take to take a request (a new host starts first)
// before the call fails, when the plug-in's own limit is shorter.
constexpr DWORD kTakeAllowance = 30000;
// How many plug-ins one host loads before a fresh one takes over. Each load
// of a DLL built with a static runtime of the kind ours use keeps one of
// the process's thread-local slots, and a process runs out after about a
// thousand loads (the selection loads and releases every plug-in it asks).
constexpr uint32_t kLoadsPerHost = 500;

std::atomic<DWORD> g_timeLimit{30000};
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

}  // namespace

struct PluginHost::Connection {
    SharedChannel channel;
    hostlink::UniqueKernelHandle process;
    uint32_t loads = 0;
};

// One host and the lock its calls take turns under.
struct PluginHost::Lane {
    std::mutex callLock;
    Connection* connection = nullptr;  // under callLock
    std::atomic<uint32_t> generation{0};
};

PluginHost::PluginHost() : lanes_(new Lane[kHostLanes]) {}

PluginHost& PluginHost::Instance() {
    static PluginHost* host = new PluginHost;
    return *host;
}

namespace {
// The plug-ins that failed in any lane: lowercase paths.
std::mutex g_failedLock;
std::set<std::string> g_failed;  // under g_failedLock
}  // namespace

uint32_t PluginHost::Generation(int lane) const { return lanes_[lane].generation.load(); }
uint32_t PluginHost::Generation() const { return Generation(t_lane); }

bool PluginHost::HasFailed(const std::string& pluginPath) const {
    std::lock_guard<std::mutex> lock(g_failedLock);
    return g_failed.count(Lowercase(pluginPath)) != 0;
}

bool PluginHost::Start(Lane& lane) {
    auto connection = std::make_unique<Connection>();
    char base[96];
    std::snprintf(base, sizeof base, "Local\\TarnwickHost.%lu.%lu", GetCurrentProcessId(),
                  static_cast<unsigned long>(++started_));
    if (!connection->channel.Create(base)) return false;

    std::string command = "\"" + HostPath() + "\" " + base + " " + std::to_string(GetCurrentProcessId());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(HostPath().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        return false;
    }
    CloseHandle(info.hThread);
    connection->process.reset(info.hProcess);
    lane.connection = connection.release();
    lane.generation = ++generations_;
    return true;
}

bool PluginHost::EnsureRunning() {
    Lane& lane = lanes_[t_lane];
    std::lock_guard<std::mutex> lock(lane.callLock);
    return lane.connection || Start(lane);
}

void PluginHost::Stop() {
    for (int lane = 0; lane < kHostLanes; ++lane) EndLane(lane);
}

void PluginHost::EndLane(int lane) {
    Lane& ended = lanes_[std::clamp(lane, 0, kHostLanes - 1)];
    std::lock_guard<std::mutex> lock(ended.callLock);
    EndConnection(ended);
}

void PluginHost::EndConnection(Lane& lane) {
    if (!lane.connection) return;
    TerminateProcess(lane.connection->process.get(), 1);
    WaitForSingleObject(lane.connection->process.get(), 5000);
    delete lane.connection;
    lane.connection = nullptr;
    lane.generation = 0;
}

HostCallEnd PluginHost::Call(const HostRequest& request, const ReplyReader& readReply) {
    if (t_inCall) return HostCallEnd::kFailed;
    t_inCall = true;
    struct Leave {
        ~Leave() { t_inCall = false; }
    } leave;
    ForgetReportedPluginFailure();

    std::string failure;  // what to tell the user, shown once the lock is let go
    HostCallEnd end = HostCallEnd::kFailed;
    bool firstFailure = true;  // of this plug-in, in any lane
    {
        const int laneNumber = t_lane;
        Lane& lane = lanes_[laneNumber];
        std::lock_guard<std::mutex> lock(lane.callLock);
        if (request.kind == hostlink::Request::kLoad && lane.connection &&
            ++lane.connection->loads > kLoadsPerHost) {
            // The plug-ins loaded in the old host load again in the new one
            // at their next call.
            EndConnection(lane);
        }
        if (!lane.connection && !Start(lane)) return HostCallEnd::kFailed;
        Connection* connection = lane.connection;
        const uint32_t generation = lane.generation;
        SharedChannel& channel = connection->channel;
        ControlBlock* control = channel.Control();

        // The request's data, then its fields.
        SharedImageInput image;
        const bool mapped = request.inputIsImage && request.input &&
                            FindSharedImage(request.input, request.inputSize, connection->process.get(),
                                            laneNumber, generation, &image);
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
        const LONG expected = control->requestSeq + 1;
        // Read before the host can take the request and count it.
        LONG heartbeat = control->heartbeat;
        SharedChannel::Send(&control->requestSeq, &control->hostSleeping, channel.RequestEvent());
        if (request.whileWaiting) request.whileWaiting();

        // The reply, the host's end, the time limit or the user's stop.
        HANDLE handles[] = {channel.ReplyEvent(), connection->process.get()};
        const DWORD limit = g_timeLimit.load();
        // The limit runs once the host has taken the request (it counts the
        // heartbeat then); until then only a host that never takes it ends.
        DWORD deadline = GetTickCount() + std::max(limit, kTakeAllowance);
        DWORD cancelDeadline = 0;
        bool replied = SharedChannel::SpinFor(&control->replySeq, expected, kSpinMicroseconds);
        while (!replied) {
            if (!SharedChannel::AnnounceSleep(&control->clientSleeping, &control->replySeq, expected)) {
                DWORD woke = MsgWaitForMultipleObjects(2, handles, FALSE, kWaitSlice, QS_SENDMESSAGE);
                SharedChannel::EndSleep(&control->clientSleeping);
                if (woke == WAIT_OBJECT_0 + 2) HandleSentMessages();
            }
            if (SharedChannel::Reached(&control->replySeq, expected)) {
                replied = true;
                break;
            }
            if (WaitForSingleObject(connection->process.get(), 0) == WAIT_OBJECT_0) {
                DWORD code = 0;
                GetExitCodeProcess(connection->process.get(), &code);
                char text[96];
                std::snprintf(text, sizeof text, "ホストが終了しました (終了コード 0x%08lX)",
                              static_cast<unsigned long>(code));
                failure = text;
                break;
            }
            const DWORD now = GetTickCount();
            if (control->heartbeat != heartbeat) {
                heartbeat = control->heartbeat;
                deadline = now + limit;
            }
            if (t_cancelFlag && t_cancelFlag->load() && !cancelDeadline) {
                InterlockedExchange(&control->abort, 1);
                cancelDeadline = now + kCancelGrace;
            }
            if (cancelDeadline && static_cast<LONG>(now - cancelDeadline) >= 0) {
                end = HostCallEnd::kAborted;
                break;
            }
            if (!request.untimed && static_cast<LONG>(now - deadline) >= 0) {
                failure = "応答がありません (" + LimitText(limit) + ")";
                break;
            }
        }

        if (replied) {
            const char* replyData = channel.Data();
            // The host's memory is the plug-in's too: a reply whose blocks
            // lie outside the data area was written over by it.
            const bool intact = replyData && channel.Holds(control->blocks[0]) && channel.Holds(control->blocks[1]);
            if (control->outcome == hostlink::Outcome::kReturned && intact) {
                readReply(*control, replyData);
                return HostCallEnd::kReturned;
            }
            if (control->outcome == hostlink::Outcome::kReturned) {
                failure = "応答が壊れています";
            } else if (control->outcome == hostlink::Outcome::kCrashed) {
                failure = ExceptionText(control->exceptionCode, control->exceptionAddress);
            } else if (control->outcome == hostlink::Outcome::kNoMemory) {
                return HostCallEnd::kNoMemory;
            } else {
                return HostCallEnd::kFailed;
            }
        }

        // The host crashed (and ends itself), hung or is to stop: whatever
        // it holds may be broken, so it goes, and the next call starts a new
        // one with the plug-ins loaded afresh.
        EndConnection(lane);
        if (end != HostCallEnd::kAborted && request.pluginPath) {
            std::lock_guard<std::mutex> failedLock(g_failedLock);
            firstFailure = g_failed.insert(Lowercase(*request.pluginPath)).second;
            if (firstFailure) ++failures_;
        }
    }
    if (end != HostCallEnd::kAborted) {
        // A plug-in that failed in two lanes at once is told of once.
        if (firstFailure) {
            ReportPluginFailure(request.pluginPath ? *request.pluginPath : std::string(), request.function, failure);
        } else {
            NotePluginFailureReported();
        }
    }
    return end;
}

void SetPluginTimeLimit(DWORD milliseconds) { g_timeLimit = milliseconds ? milliseconds : 1; }
DWORD PluginTimeLimit() { return g_timeLimit; }

ScopedPluginCancelFlag::ScopedPluginCancelFlag(const std::atomic<bool>* flag) : previous_(t_cancelFlag) {
    t_cancelFlag = flag;
}
ScopedPluginCancelFlag::~ScopedPluginCancelFlag() { t_cancelFlag = previous_; }
const std::atomic<bool>* ScopedPluginCancelFlag::Current() { return t_cancelFlag; }

int CurrentHostLane() { return t_lane; }

ScopedHostLane::ScopedHostLane(int lane) : previous_(t_lane) { t_lane = std::clamp(lane, 0, kHostLanes - 1); }
ScopedHostLane::~ScopedHostLane() { t_lane = previous_; }

}  // namespace core
