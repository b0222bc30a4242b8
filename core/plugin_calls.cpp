/*
 * Keeps two process-wide atomics: the number of plug-in calls under way and where plug-ins run.
 */
#include "plugin_calls.h"

#include <atomic>

namespace core {
namespace {

// A count and not a flag, so that overlapping calls stay in progress until the last scope ends.
std::atomic<int> g_inProgress{0};
#if defined(TARNWICK_PLUGINS_IN_PROCESS)
std::atomic<bool> g_inProcess{true};
#else
std::atomic<bool> g_inProcess{false};
#endif

}  // namespace

bool PluginCallInProgress() { return g_inProgress.load() != 0; }

PluginCallScope::PluginCallScope() { ++g_inProgress; }
PluginCallScope::~PluginCallScope() { --g_inProgress; }

void SetPluginsInProcess(bool inProcess) { g_inProcess = inProcess; }
bool PluginsInProcess() { return g_inProcess; }

}  // namespace core
