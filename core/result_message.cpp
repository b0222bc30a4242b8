#include "result_message.h"

#include <windows.h>

#include "message_box.h"
#include "plugin_failure.h"
#include "susie_plugin.h"

namespace core {

const char* ResultText(int code) {
    static const char* const kTexts[] = {
        "正常終了",                // 0
        "中断",                    // 1
        "未対応のフォーマット",    // 2
        "データが壊れている",      // 3
        "メモリーが確保出来ない",  // 4
        "メモリーエラー",          // 5
        "ファイル読み込みエラー",  // 6
        "窓が開けない",            // 7
        "内部エラー",              // 8
        "書き込みエラー",          // 9
        "ファイル終端を検出",      // 10
    };
    if (code < 0 || code >= static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return "未対応の機能";
    return kTexts[code];
}

void ShowResult(HWND owner, int code, const char* text) {
    // A plug-in that crashed has had its own message; the internal error its
    // call ended with would only say the same again.
    if (TakeReportedPluginFailure() && code == susie::kInternalError) return;
    ShowResultBox(owner, code, text);
}

void ShowResultBox(HWND owner, int code, const char* text) {
    ShowMessageBox(owner, text, ResultText(code), MB_OK | MB_ICONINFORMATION);
}

}  // namespace core
