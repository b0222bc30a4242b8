/*
 * Shows plug-in, host and codec failures in message boxes while a FailureBoxes object is installed
 * as the failure sink.
 */
#include "failure_boxes.h"

#include "message_box.h"
#include "plugin_failure.h"

namespace shell {

FailureBoxes::FailureBoxes() : previous_(core::SetFailureSink(this)) {}

// Puts back the sink the constructor replaced, so objects that overlap must end in the reverse
// order of their creation.
FailureBoxes::~FailureBoxes() { core::SetFailureSink(previous_); }

void FailureBoxes::PluginFailed(const core::PluginFailure& failure) {
    core::ShowMessageBox(nullptr, core::PluginFailureText(failure).c_str(), core::kPluginFailureCaption,
                         MB_OK | MB_ICONERROR);
}

void FailureBoxes::HostCannotStart(const core::HostFailure& failure) {
    core::ShowMessageBox(nullptr, core::HostFailureText(failure).c_str(), core::kHostFailureCaption,
                         MB_OK | MB_ICONERROR);
}

void FailureBoxes::CodecMissing() {
    core::ShowMessageBox(nullptr, "pixlode.dll is not found.", "Warning!", MB_OK | MB_ICONSTOP);
}

}  // namespace shell
