// How many plug-in calls are running, in the whole program. A plug-in that
// pumps messages while it works (progress dialogs do) lets the user reach
// commands in the middle of its call; a command that would unload plug-ins
// asks here first.
#pragma once

#include <cstdint>

namespace core {

bool PluginCallInProgress();

// Counts one call for as long as it lives.
class PluginCallScope {
public:
    PluginCallScope();
    ~PluginCallScope();
    PluginCallScope(const PluginCallScope&) = delete;
    PluginCallScope& operator=(const PluginCallScope&) = delete;
};

// How long the last plug-in call made on this thread ran inside the
// plug-in, in seconds: timed where the plug-in runs, so without handing its
// input and results over between the program and the host. 0 after a call
// that did not return.
double LastPluginCallSeconds();
// For the plug-in entries: the call's time in performance-counter ticks.
void SetLastPluginCallTicks(int64_t ticks);

// Where plug-ins run: in the host process (the default), or, for
// comparing the two, in the program's own process. Takes effect for
// plug-ins loaded after the change.
void SetPluginsInProcess(bool inProcess);
bool PluginsInProcess();

}  // namespace core
