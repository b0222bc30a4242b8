/*
 * Holds one process-wide sink pointer and passes failures to it on the calling thread.
 */
#include "failure_sink.h"

#include <atomic>

namespace core {
namespace {

// Failures are told from an operation's worker threads too.
std::atomic<FailureSink*> g_sink{nullptr};

}  // namespace

FailureSink* SetFailureSink(FailureSink* sink) { return g_sink.exchange(sink); }

bool FailuresAreTold() { return g_sink.load() != nullptr; }

void TellPluginFailure(const PluginFailure& failure) {
    // Loaded once, so the null test and the call use the same pointer even if another thread swaps
    // the sink.
    if (FailureSink* sink = g_sink.load()) sink->PluginFailed(failure);
}

void TellHostFailure(const HostFailure& failure) {
    if (FailureSink* sink = g_sink.load()) sink->HostCannotStart(failure);
}

void TellCodecMissing() {
    if (FailureSink* sink = g_sink.load()) sink->CodecMissing();
}

}  // namespace core
