#include "host_wait.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include "plugin_host.h"
#include "slow_call_prompt.h"

namespace core {
namespace {

using hostlink::ControlBlock;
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

std::atomic<DWORD> g_timeLimit{30000};
std::atomic<SlowCallPrompt*> g_prompt{nullptr};
thread_local const std::atomic<bool>* t_cancelFlag = nullptr;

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

}  // namespace

Waited AwaitReply(SharedChannel& channel, HANDLE process, const AwaitedCall& call, std::string* what) {
    const LONG expected = call.expected;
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
    LONG progressSeen = call.progressBefore;
    const bool withProgress = call.withProgress;
    DWORD cancelDeadline = 0;
    auto askToStop = [&](DWORD now) {
        if (cancelDeadline) return;
        InterlockedExchange(&control->abort, 1);
        cancelDeadline = now + kCancelGrace;
    };
    SlowCallPrompt* prompt = call.untimed ? nullptr : g_prompt.load();
    const bool watched = prompt && prompt->WatchesThisThread();
    std::unique_ptr<SlowCallWindow> window;
    bool opened = false, asking = false;
    unsigned shownSeconds = ~0u;
    auto open = [&] {
        static const std::string kNobody;
        if (!opened) window = prompt->Open(call.plugin ? *call.plugin : kNobody, call.function);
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
        if (!call.untimed && !asking && Passed(now, deadline)) {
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


void SetPluginTimeLimit(DWORD milliseconds) { g_timeLimit = milliseconds ? milliseconds : 1; }
DWORD PluginTimeLimit() { return g_timeLimit; }

void SetSlowCallPrompt(SlowCallPrompt* prompt) { g_prompt = prompt; }

ScopedPluginCancelFlag::ScopedPluginCancelFlag(const std::atomic<bool>* flag) : previous_(t_cancelFlag) {
    t_cancelFlag = flag;
}
ScopedPluginCancelFlag::~ScopedPluginCancelFlag() { t_cancelFlag = previous_; }
const std::atomic<bool>* ScopedPluginCancelFlag::Current() { return t_cancelFlag; }

}  // namespace core
