// The one message the user sees when a plug-in crashes or hangs, naming
// the plug-in file, the function and what happened.
#pragma once

#include <cstdint>
#include <string>

namespace core {

inline constexpr char kPluginFailureCaption[] = "プラグインが異常終了しました";
// When no plug-in host can be started (the message names the reason).
inline constexpr char kHostFailureCaption[] = "プラグインを実行できません";

// "アクセス違反 (0xC0000005, アドレス 0x10001234)" and the like.
std::string ExceptionText(uint32_t code, uint32_t address);

// Shows the message; the call then fails with kInternalError, and the
// result box that would repeat the failure for that call is left out.
void ReportPluginFailure(const std::string& pluginPath, const char* function, const std::string& what);

// For a call that failed in a plug-in already told of (it failed on
// another thread at the same time): no second message, and the result box
// is left out as after ReportPluginFailure.
void NotePluginFailureReported();

// True once, on the thread that reported, right after a failure was shown;
// each new plug-in call forgets it.
bool TakeReportedPluginFailure();
void ForgetReportedPluginFailure();

}  // namespace core
