// The program's side of the plug-in host processes (tarnwick-host.exe,
// beside the program, started with fewer rights than the program: see
// host_process.h): starts one when a plug-in is first needed, sends it one
// request at a time and waits for the reply, the host's end, the time limit
// or the user, whichever comes first. A host that crashed, hung or was
// stopped is replaced by a new one at the next call; the plug-in that
// brought it down is not called again while the program runs, in any host.
//
// Only a plug-in that is to blame is blamed. A host found ended before a
// request (a thread a plug-in left behind crashed between calls) is
// replaced without a word. A crash is charged to the plug-in whose code it
// happened in, where the host can tell. A plug-in that crashes or hangs
// while it is loaded, asked GetPluginInfo or called for the first time,
// right after another plug-in's call in the same host, is tried once more
// in a fresh host before it is blamed: the host may have been broken by
// the other. And once a plug-in has returned an error or crashed, the next
// call of another plug-in goes to a fresh host.
//
// There are a few hosts side by side ("lanes"), each with its own process
// and its own lock: a thread calls in the lane it chose (ScopedHostLane;
// lane 0 unless it did), so that several threads can each have a picture
// decoded at the same time, even by a plug-in that is not safe to call from
// two threads: no host ever runs two calls at once.
#pragma once

#include <windows.h>

#include <atomic>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host_protocol.h"

namespace core {

// How many hosts may run side by side.
inline constexpr int kHostLanes = 8;
// And one more, for a plug-in's settings dialog (ScopedSettingsHost).
inline constexpr int kSettingsLane = kHostLanes;
inline constexpr int kAllLanes = kHostLanes + 1;

// What the program asks the host to do; see hostlink::ControlBlock.
struct HostRequest {
    hostlink::Request kind = hostlink::Request::kNone;
    uint32_t slot = 0;
    // The host the slot was given by (PluginHost::Generation); a load
    // names none.
    uint32_t generation = 0;
    int32_t len = 0;
    uint32_t flag = 0;
    uint32_t options = 0;
    uint32_t window = 0;
    std::string_view text, text2;
    const void* input = nullptr;  // null: no input block
    uint32_t inputSize = 0;
    // The input is a reading call's memory image: when it lies in a shared
    // image (shared_images.h), the host maps it instead of getting a copy.
    bool inputIsImage = false;
    // For the message when the call fails: the plug-in and the function.
    const std::string* pluginPath = nullptr;
    const char* function = "";
    // Waits without a time limit (the plug-in's own dialogs wait for the
    // user, not for the plug-in).
    bool untimed = false;
    // The second try of a call whose host ended in a way that may have been
    // another plug-in's doing; there is no third.
    bool retry = false;
    // The caller's own work, done once the request is sent, while the host
    // runs it (making ready for the reply).
    std::function<void()> whileWaiting;
};

enum class HostCallEnd {
    kReturned,  // the reply is there
    kFailed,    // the plug-in crashed or hung, or no host could run it
    kAborted,   // stopped at the user's request
    // No room for the request or the reply, or the host could not map the
    // memory input: the plug-in was not asked, or its results were lost.
    kNoMemory,
    // The host the slot belonged to is gone (ended, found ended, or handed
    // over to a fresh one): load the plug-in in the lane's host again and
    // send the request once more.
    kReload,
    // The host ended in the call in a way that may not have been this
    // plug-in's doing; nobody was blamed. Load it in the lane's new host and
    // send the request once more, with retry set.
    kRetry,
};

class PluginHost {
public:
    // The host connections of the process (never destroyed: plug-in
    // entries may outlive static objects, and the hosts end with us).
    static PluginHost& Instance();

    // The host of a lane: changes each time a new one starts there (no two
    // hosts of the run share a number), 0 while none runs; a module loaded
    // under another generation is no longer loaded in that lane's host.
    uint32_t Generation(int lane) const;
    // The host of this thread's lane.
    uint32_t Generation() const;
    // Grows each time a plug-in fails, so that a module need not look its
    // path up at every call.
    uint32_t FailureCount() const { return failures_.load(); }

    // Sends the request to the host of this thread's lane and waits.
    // readReply sees a copy of this call's reply, taken once and checked,
    // and the data area its blocks lie in (only with kReturned).
    using ReplyReader = std::function<void(const hostlink::Reply&, const char* data)>;
    HostCallEnd Call(const HostRequest& request, const ReplyReader& readReply);

    // A plug-in that crashed or hung in this run, in any lane.
    bool HasFailed(const std::string& pluginPath) const;
    // What it did: "GetPicture: アクセス違反 (…)"; empty when it did not fail.
    std::string FailureOf(const std::string& pluginPath) const;
    // The user turned it on again: it is loaded and called as before its
    // failure (and told of again if it fails again).
    void Forgive(const std::string& pluginPath);
    // The last try to start a host failed (the user has been told why), and
    // none has started since.
    bool Unavailable() const;

    // Ends every host now (the tests start from fresh ones).
    void Stop();
    // Ends the host of one lane, if one runs: a pool of threads ends its
    // lanes when it is done, so that their hosts' data areas, as large as
    // the largest picture they passed, do not stay mapped here.
    void EndLane(int lane);

    // The process of a lane's host, null while none runs (for the tests).
    HANDLE Process(int lane) const;

private:
    PluginHost();
    struct Connection;
    struct Lane;
    struct Verdict;
    bool Start(Lane& lane, std::string* problem);
    void EndConnection(Lane& lane);  // under the lane's lock
    HostCallEnd CallLocked(Lane& lane, int laneNumber, const HostRequest& request, const ReplyReader& readReply,
                           Verdict& verdict);
    void Blame(const std::string& pluginPath, const char* function, const std::string& what, Verdict& verdict);

    Lane* lanes_;  // kAllLanes of them
    std::atomic<uint32_t> generations_{0};
    std::atomic<uint32_t> failures_{0};
};

// The lane this thread calls in: 0 unless a ScopedHostLane says otherwise.
int CurrentHostLane();

// While one lives, this thread's plug-in calls go to the host of the lane
// (0 to kHostLanes - 1). A module loaded in another lane loads itself in
// this one at its first call here.
class ScopedHostLane {
public:
    explicit ScopedHostLane(int lane);
    ~ScopedHostLane();
    ScopedHostLane(const ScopedHostLane&) = delete;
    ScopedHostLane& operator=(const ScopedHostLane&) = delete;

private:
    int previous_;
};

// While one lives, this thread's plug-in calls go to a host of their own
// that runs with the user's own rights (a plug-in's settings dialog writes
// its settings where the plug-in keeps them), started for them and ended
// when the scope ends.
class ScopedSettingsHost {
public:
    ScopedSettingsHost();
    ~ScopedSettingsHost();
    ScopedSettingsHost(const ScopedSettingsHost&) = delete;
    ScopedSettingsHost& operator=(const ScopedSettingsHost&) = delete;

private:
    int previous_;
};

// How long a plug-in call may take, in milliseconds, counted from when its
// host takes it; 30 seconds unless set. A call given a progress callback
// that the plug-in calls gets this long again each time it does, up to ten
// times the limit in all. At the limit the slow-call prompt (if installed)
// asks the user; without one, the host is ended and the plug-in reported.
void SetPluginTimeLimit(DWORD milliseconds);
DWORD PluginTimeLimit();

// While one lives, a plug-in call on this thread stops when *flag becomes
// true: the plug-in's progress callback answers "stop", and a plug-in that
// has not returned a moment later is ended with its host.
class ScopedPluginCancelFlag {
public:
    explicit ScopedPluginCancelFlag(const std::atomic<bool>* flag);
    ~ScopedPluginCancelFlag();
    ScopedPluginCancelFlag(const ScopedPluginCancelFlag&) = delete;
    ScopedPluginCancelFlag& operator=(const ScopedPluginCancelFlag&) = delete;

    // The flag this thread's calls stop on, null when none (a thread that
    // calls plug-ins for another hands it on).
    static const std::atomic<bool>* Current();

private:
    const std::atomic<bool>* previous_;
};

}  // namespace core
