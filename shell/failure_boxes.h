// What the program shows when a plug-in crashes or hangs, when no plug-in
// host can be started, and when the codec library is missing
// (core/failure_sink.h): a box each, owned by no window. A failure told on
// an operation's worker thread is shown there, while the operation's
// progress dialog holds the main window.
#pragma once

#include "failure_sink.h"

namespace shell {

class FailureBoxes : public core::FailureSink {
public:
    // Installed while it lives.
    FailureBoxes();
    ~FailureBoxes() override;
    FailureBoxes(const FailureBoxes&) = delete;
    FailureBoxes& operator=(const FailureBoxes&) = delete;

    void PluginFailed(const core::PluginFailure& failure) override;
    void HostCannotStart(const core::HostFailure& failure) override;
    void CodecMissing() override;

private:
    core::FailureSink* previous_;
};

}  // namespace shell
