// The words of a plug-in failure, as the program shows it and the console
// checker reports it: the captions, the texts naming the plug-in file, the
// function and what happened. Who is told is failure_sink.h's.
#pragma once

#include <cstdint>
#include <string>

#include "failure_sink.h"

namespace core {

inline constexpr char kPluginFailureCaption[] = "プラグインが異常終了しました";
// When no plug-in host can be started (the message names the reason).
inline constexpr char kHostFailureCaption[] = "プラグインを実行できません";

// "アクセス違反 (0xC0000005, アドレス 0x10001234)" and the like.
std::string ExceptionText(uint32_t code, uint64_t address);

std::string PluginFailureText(const PluginFailure& failure);
std::string HostFailureText(const HostFailure& failure);

// Whether the last plug-in call on this thread ended in a failure that was
// told of, so that the internal error the call returned would only say the
// same again: true once, right after such a call (taking it forgets it, and
// so does each new plug-in call). The failure is told on the thread whose
// call it was, so this is where its result is weighed.
bool TakeReportedPluginFailure();
// For the plug-in host, as a call ends: whether it was told.
void SetReportedPluginFailure(bool told);

}  // namespace core
