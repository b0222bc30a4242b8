// The wait for a plug-in host's reply: a short spin, then sleeps that look
// at the clock, the cancel flag of the calling thread and the plug-in's
// progress, and the slow-call prompt where one is installed
// (slow_call_prompt.h). The limits and the flag are set through
// plugin_host.h.
#pragma once

#include <windows.h>

#include <string>

#include "shared_channel.h"

namespace core {

enum class Waited { kReplied, kHostEnded, kTimedOut, kStopped };

// The call waited for.
struct AwaitedCall {
    LONG expected = 0;        // its number in the control block's requestSeq
    LONG progressBefore = 0;  // the progress count before the host could take it
    bool withProgress = false;
    bool untimed = false;     // no limit: the plug-in's own dialog waits for the user
    const std::string* plugin = nullptr;  // for the prompt's window
    const char* function = "";
};

// Waits for the reply to the call, the host's end, the time limit, or the
// user. what: the failure, for the message.
Waited AwaitReply(hostlink::SharedChannel& channel, HANDLE process, const AwaitedCall& call, std::string* what);

}  // namespace core
