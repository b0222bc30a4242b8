// The boxes that tell what a run came to.
#include "outcome.h"

#include "failure_list.h"
#include "message_box.h"
#include "plugin_failure.h"
#include "result_message.h"

namespace operations {
namespace {

// Why there is no output folder, in a box with the operation's complaint
// ("展開できない") as caption.
void ShowOutputFolderProblem(HWND owner, OutputFolderResult result, const std::string& folder,
                             const char* complaint) {
    std::string text;
    switch (result) {
    case OutputFolderResult::kReady:
        return;
    case OutputFolderResult::kNoDesktop:
        text = "デスクトップフォルダが見つかりません。何も書き出していません。";
        break;
    case OutputFolderResult::kNotSet:
        text = "出力先フォルダが指定されていません。何も書き出していません。";
        break;
    case OutputFolderResult::kCannotCreate:
        text = "出力先フォルダが作成できません。\n" + folder;
        break;
    }
    core::ShowMessageBox(owner, text.c_str(), complaint, MB_OK | MB_ICONWARNING);
}

}  // namespace

void Outcome::EndWith(int code, const char* text) {
    // Taken whatever the code, as showing the result would take it.
    const bool reported = core::TakeReportedPluginFailure();
    result = code;
    resultText = text;
    resultTold = reported && code == susie::kInternalError;
}

void ShowOutcome(HWND owner, const Outcome& outcome) {
    const char* complaint = outcome.complaint;
    if (outcome.outputFolder != OutputFolderResult::kReady) {
        ShowOutputFolderProblem(owner, outcome.outputFolder, outcome.outputFolderPath, complaint);
        return;
    }
    if (!outcome.stopText.empty()) {
        core::ShowMessageBox(owner, outcome.stopText.c_str(), complaint, MB_OK | MB_ICONWARNING);
    }
    if (outcome.result != susie::kSuccess && !outcome.resultTold) {
        core::ShowResultBox(owner, outcome.result, outcome.resultText ? outcome.resultText : complaint);
    }
    if (!outcome.failures.empty()) {
        core::ShowMessageBox(owner, ListText(outcome.failures).c_str(), complaint, MB_OK | MB_ICONINFORMATION);
    }
    for (const std::string& file : outcome.unconvertedFiles) {
        core::ShowMessageBox(owner, complaint, file.c_str(), MB_OK | MB_ICONWARNING);
    }
    // Never a silent end: the folder may not be the one the user meant (a
    // folder browser that was told to select a folder and could not keeps
    // its first one selected), or what to convert lies deeper.
    if (!outcome.nothingFound.empty()) {
        core::ShowMessageBox(owner, outcome.nothingFound.c_str(), complaint, MB_OK | MB_ICONINFORMATION);
    }
    if (!outcome.writtenNames.empty()) {
        const std::string text = std::string(outcome.writtenHeading) + "\n" + ListText(outcome.writtenNames);
        core::ShowMessageBox(owner, text.c_str(), outcome.writtenCaption, MB_OK | MB_ICONINFORMATION);
    }
}

}  // namespace operations
