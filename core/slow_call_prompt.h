// What the program shows while a plug-in call takes long, so that the user,
// not a timer, decides about a call that is slow but may be healthy (a large
// archive on a network share). The program with windows installs a prompt;
// without one (the console checker) a call ends at its time limit.
//
// A call on the thread the user waits on (the user-interface thread) shows
// its window after about a second, with "中止"; any call that reaches its
// time limit asks whether to go on ("待つ": the limit again) or to end the
// host ("終了"). Either way the plug-in is not taken for a broken one.
#pragma once

#include <memory>
#include <string>

namespace core {

enum class SlowCallAnswer {
    kNone,  // nothing chosen since the last look
    kWait,  // 待つ
    kStop,  // 中止: the plug-in is asked to stop, then ended with its host
    kEnd,   // 終了: the host is ended at once
};

// The window of one call, shown on the calling thread and handled there
// while the call waits.
class SlowCallWindow {
public:
    virtual ~SlowCallWindow() = default;
    // The call has run for seconds; the window offers to stop it.
    virtual void ShowWaiting(unsigned seconds) = 0;
    // The call has reached its time limit after seconds: the window asks.
    virtual void AskAtLimit(unsigned seconds) = 0;
    // Handles the window's own messages; what the user chose since.
    virtual SlowCallAnswer Poll() = 0;
};

class SlowCallPrompt {
public:
    virtual ~SlowCallPrompt() = default;
    // Whether calls on this thread show their window after a second, not
    // only at the limit.
    virtual bool WatchesThisThread() const = 0;
    virtual std::unique_ptr<SlowCallWindow> Open(const std::string& pluginPath, const char* function) = 0;
};

// Not owned; null removes it.
void SetSlowCallPrompt(SlowCallPrompt* prompt);

}  // namespace core
