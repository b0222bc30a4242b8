// How many plug-in calls are running, in the whole program. A plug-in that
// pumps messages while it works (progress dialogs do) lets the user reach
// commands in the middle of its call; a command that would unload plug-ins
// asks here first.
#pragma once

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

// Where plug-ins run: in the host process (the default), or, for
// comparing the two, in the program's own process. Takes effect for
// plug-ins loaded after the change.
void SetPluginsInProcess(bool inProcess);
bool PluginsInProcess();

}  // namespace core
