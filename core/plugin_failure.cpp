/*
 * Turns a plug-in or host failure into the Japanese text shown to the user, and keeps one flag per
 * thread saying whether that failure was already told. The text functions hold no state. The flag
 * is written by the plug-in host around each call and consumed by whoever weighs the call's
 * result.
 */
#include "plugin_failure.h"

#include <windows.h>

#include "host_protocol.h"

#include <cstdio>
#include <utility>

namespace core {
namespace {

thread_local bool t_reported = false;

// Returns static literals and never null, so the result can go straight to %s; an unlisted code
// gets the general word.
const char* ExceptionName(uint32_t code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "アクセス違反";
    case EXCEPTION_STACK_OVERFLOW: return "スタックオーバーフロー";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "整数の 0 による除算";
    case EXCEPTION_INT_OVERFLOW: return "整数のオーバーフロー";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "不正な命令";
    case EXCEPTION_PRIV_INSTRUCTION: return "特権命令";
    case EXCEPTION_BREAKPOINT: return "ブレークポイント";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "配列の範囲外";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "境界に合わないデータ";
    case EXCEPTION_IN_PAGE_ERROR: return "ページの読み込みエラー";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "浮動小数点の 0 による除算";
    case EXCEPTION_NONCONTINUABLE_EXCEPTION: return "継続できない例外";
    case 0x20474343: return "C++ の例外";  // what GCC's runtime raises
    case 0xE06D7363: return "C++ の例外";  // what MSVC's runtime raises
    case hostlink::kCallThreadEnded: return "呼び出し中のスレッドの終了";
    default: return "例外";
    }
}

}  // namespace

// Address 0xFFFFFFFF still prints as 8 digits, 0x100000000 as 16: 0000000100000000.
std::string ExceptionText(uint32_t code, uint64_t address) {
    char text[160];
    // An address in a 64-bit host is shown whole.
    std::snprintf(text, sizeof text, address > 0xFFFFFFFFu ? "%s (0x%08lX, アドレス 0x%016llX)" : "%s (0x%08lX, アドレス 0x%08llX)",
                  ExceptionName(code), static_cast<unsigned long>(code), static_cast<unsigned long long>(address));
    return text;
}

std::string PluginFailureText(const PluginFailure& failure) {
    return "プラグイン: " + failure.pluginPath + "\n関数: " + failure.function + "\n" + failure.what +
           "\n\nこのプラグインは次に起動するまで使われません。";
}

std::string HostFailureText(const HostFailure& failure) {
    return "プラグインを動かすホスト " + failure.hostFile + " を起動できません。\n" + failure.reason +
           "\n\nプラグインは使えません。";
}

// Reads and clears in one step, so a second take without a new failure gives false.
bool TakeReportedPluginFailure() { return std::exchange(t_reported, false); }

void SetReportedPluginFailure(bool told) { t_reported = told; }

}  // namespace core
