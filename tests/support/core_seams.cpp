// The helpers of test_support.h that reach into the program's core: the
// message-box seam (with the program's failure boxes) and where plug-ins
// run. Apart from the rest, so that the
// tests of the 64-bit part, which has no core, share the other helpers.
#include <mutex>

#include "failure_boxes.h"
#include "message_box.h"
#include "plugin_calls.h"
#include "test_support.h"

namespace testing_support {
namespace {

std::mutex g_boxesLock;
std::vector<ShownBox> g_boxes;
int g_answer = IDOK;

int CaptureBox(HWND owner, const char* text, const char* caption, UINT type) {
    std::lock_guard<std::mutex> lock(g_boxesLock);
    g_boxes.push_back({owner, text ? text : "", caption ? caption : "", type});
    return g_answer;
}

}  // namespace

CapturedMessageBoxes::CapturedMessageBoxes(int answer) : failureBoxes_(std::make_unique<shell::FailureBoxes>()) {
    g_answer = answer;
    Clear();
    core::SetMessageBoxHandler(&CaptureBox);
}
CapturedMessageBoxes::~CapturedMessageBoxes() { core::SetMessageBoxHandler(nullptr); }
const std::vector<ShownBox>& CapturedMessageBoxes::Boxes() const { return g_boxes; }
void CapturedMessageBoxes::Clear() {
    std::lock_guard<std::mutex> lock(g_boxesLock);
    g_boxes.clear();
}

ScopedPluginsInProcess::ScopedPluginsInProcess(bool inProcess) : previous_(core::PluginsInProcess()) {
    core::SetPluginsInProcess(inProcess);
}
ScopedPluginsInProcess::~ScopedPluginsInProcess() { core::SetPluginsInProcess(previous_); }

}  // namespace testing_support
