#include "plugin_calls.h"

#include <atomic>

#include "performance_clock.h"

namespace core {
namespace {

std::atomic<int> g_inProgress{0};
#if defined(TARNWICK_PLUGINS_IN_PROCESS)
std::atomic<bool> g_inProcess{true};
#else
std::atomic<bool> g_inProcess{false};
#endif
thread_local int64_t t_lastCallTicks = 0;

}  // namespace

bool PluginCallInProgress() { return g_inProgress.load() != 0; }

PluginCallScope::PluginCallScope() { ++g_inProgress; }
PluginCallScope::~PluginCallScope() { --g_inProgress; }

double LastPluginCallSeconds() { return base::TicksToSeconds(t_lastCallTicks); }

void SetLastPluginCallTicks(int64_t ticks) { t_lastCallTicks = ticks > 0 ? ticks : 0; }

void SetPluginsInProcess(bool inProcess) { g_inProcess = inProcess; }
bool PluginsInProcess() { return g_inProcess; }

}  // namespace core
