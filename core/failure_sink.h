// Where core's failures go: a plug-in that crashed or hung, a plug-in host
// that could not be started, a codec library that is missing. Core shows
// nothing itself; the program installs boxes (shell/failure_boxes.h), the
// console checker its report. With none installed, nobody is told.
#pragma once

#include <string>

namespace core {

// A plug-in that crashed or hung: its file, the function it was in, and
// what happened ("アクセス違反 (…)", "応答がありません (30 秒)").
struct PluginFailure {
    std::string pluginPath;
    std::string function;
    std::string what;
};

// No plug-in host could be started: its file name, and why.
struct HostFailure {
    std::string hostFile;
    std::string reason;
};

class FailureSink {
public:
    virtual ~FailureSink() = default;
    // Once a run for each plug-in, on the thread whose call it was, with no
    // lock of the hosts held.
    virtual void PluginFailed(const PluginFailure& failure) = 0;
    // Once until a host starts again.
    virtual void HostCannotStart(const HostFailure& failure) = 0;
    // The codec library could not be bound: as the program starts or
    // reloads, and again when something needs it.
    virtual void CodecMissing() = 0;
};

// Not owned; null: nobody is told. Returns the sink installed before.
FailureSink* SetFailureSink(FailureSink* sink);

// Whether a sink is installed: a failure is told of to somebody.
bool FailuresAreTold();

// For core: hands the failure to the installed sink, if any.
void TellPluginFailure(const PluginFailure& failure);
void TellHostFailure(const HostFailure& failure);
void TellCodecMissing();

}  // namespace core
