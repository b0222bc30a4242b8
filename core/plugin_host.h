// The program's side of the plug-in host process (tarnwick-host.exe, beside
// the program): starts it when a plug-in is first needed, sends it one
// request at a time and waits for the reply, the host's end or the time
// limit, whichever comes first. A host that crashed, hung or was stopped is
// replaced by a new one at the next call; the plug-in that brought it down
// is not called again while the program runs.
#pragma once

#include <windows.h>

#include <atomic>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host_protocol.h"

namespace core {

// What the program asks the host to do; see hostlink::ControlBlock.
struct HostRequest {
    hostlink::Request kind = hostlink::Request::kNone;
    uint32_t slot = 0;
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
};

enum class HostCallEnd {
    kReturned,  // the reply is there
    kFailed,    // the plug-in crashed or hung, or no host could run it
    kAborted,   // stopped at the user's request
    // No room for the request or the reply, or the host could not map the
    // memory input: the plug-in was not asked, or its results were lost.
    kNoMemory,
};

class PluginHost {
public:
    // The one host connection of the process (never destroyed: plug-in
    // entries may outlive static objects, and the host ends with us).
    static PluginHost& Instance();

    // Changes each time a new host starts, 0 while none runs; a module
    // loaded under another generation is no longer loaded in the host.
    uint32_t Generation() const { return connection_ ? generation_ : 0; }
    // Grows each time a plug-in fails, so that a module need not look its
    // path up at every call.
    uint32_t FailureCount() const { return failures_; }

    // Sends the request and waits. readReply sees the control block and the
    // data area while they hold this call's reply (only with kReturned).
    using ReplyReader = std::function<void(const hostlink::ControlBlock&, const char* data)>;
    HostCallEnd Call(const HostRequest& request, const ReplyReader& readReply);

    // Starts a host unless one runs; false when none can be started (the
    // host is not beside the program).
    bool EnsureRunning();

    // A plug-in that crashed or hung in this run.
    bool HasFailed(const std::string& pluginPath) const;

    // Ends the host now, if one runs (the tests start from a fresh one).
    void Stop();

private:
    PluginHost() = default;
    struct Connection;
    bool Start();
    void EndConnection();  // under the call lock

    Connection* connection_ = nullptr;
    uint32_t generation_ = 0;
    uint32_t started_ = 0;
    uint32_t failures_ = 0;
};

// How long a plug-in call may take before its host is ended, in
// milliseconds; a plug-in that reports progress gets this long again each
// time it does. 30 seconds unless set.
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

private:
    const std::atomic<bool>* previous_;
};

}  // namespace core
