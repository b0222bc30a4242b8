// What the user is told of a run: each part of its outcome in a box of its
// own, in a fixed order, and a result that a plug-in failure reported on
// the worker stands for left out.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "outcome.h"
#include "plugin_failure.h"
#include "susie_plugin.h"
#include "test_support.h"

namespace {

// "caption | text | icon" of each box shown.
std::vector<std::string> Shown(const operations::Outcome& outcome) {
    testing_support::CapturedMessageBoxes boxes;
    operations::ShowOutcome(nullptr, outcome);
    std::vector<std::string> shown;
    for (const auto& box : boxes.Boxes()) {
        const UINT icon = box.type & MB_ICONMASK;
        shown.push_back(box.caption + " | " + box.text + " | " +
                        (icon == MB_ICONWARNING ? "warning" : icon == MB_ICONINFORMATION ? "information" : "other"));
    }
    return shown;
}

operations::Outcome Full() {
    operations::Outcome outcome;
    outcome.complaint = "展開できない";
    outcome.stopText = "止まった";
    outcome.result = susie::kReadError;
    outcome.failures = {"a.txt", "b.txt"};
    outcome.unconvertedFiles = {"C:\\in\\x.fxi"};
    outcome.nothingFound = "何もない";
    outcome.writtenNames = {"w → a.txt"};
    outcome.writtenCaption = "GetFile";
    outcome.writtenHeading = "見出し:";
    return outcome;
}

TEST(ShowOutcome, SaysEachPartInItsOwnBoxAndNothingForASilentRun) {
    EXPECT_EQ(Shown(Full()), (std::vector<std::string>{
                                 "展開できない | 止まった | warning",
                                 "ファイル読み込みエラー | 展開できない | information",
                                 "展開できない | a.txt\nb.txt\n | information",
                                 "C:\\in\\x.fxi | 展開できない | warning",
                                 "展開できない | 何もない | information",
                                 "GetFile | 見出し:\nw → a.txt\n | information",
                             }));

    // No output folder: that alone, since nothing was done.
    operations::Outcome noFolder = Full();
    noFolder.outputFolder = operations::OutputFolderResult::kNotSet;
    EXPECT_EQ(Shown(noFolder), (std::vector<std::string>{
                                   "展開できない | 出力先フォルダが指定されていません。何も書き出していません。 | warning"}));
    noFolder.outputFolder = operations::OutputFolderResult::kCannotCreate;
    noFolder.outputFolderPath = "C:\\out";
    EXPECT_EQ(Shown(noFolder),
              (std::vector<std::string>{"展開できない | 出力先フォルダが作成できません。\nC:\\out | warning"}));

    operations::Outcome silent;
    silent.complaint = "変換できない";
    EXPECT_TRUE(silent.Silent());
    EXPECT_TRUE(Shown(silent).empty());
    EXPECT_FALSE(Full().Silent());
}

TEST(ShowOutcome, AResultHasItsOwnTextAndOneAPluginFailureStandsForIsLeftOut) {
    operations::Outcome outcome;
    outcome.complaint = "変換できない";
    outcome.EndWith(susie::kUnsupportedFormat, "未対応のアーカイブ");
    EXPECT_EQ(Shown(outcome), (std::vector<std::string>{"未対応のフォーマット | 未対応のアーカイブ | information"}));

    // A failure reported on the worker stands for the internal error its
    // call ended with there, and for nothing else: it is weighed where it
    // was reported, not on the thread that shows the outcome.
    operations::Outcome onWorker, otherCode;
    std::thread worker([&] {
        core::SetReportedPluginFailure(true);
        onWorker.EndWith(susie::kInternalError);
        core::SetReportedPluginFailure(true);
        otherCode.EndWith(susie::kReadError);
        core::SetReportedPluginFailure(false);
    });
    worker.join();
    EXPECT_TRUE(onWorker.resultTold);
    EXPECT_TRUE(Shown(onWorker).empty());
    EXPECT_FALSE(otherCode.resultTold);
    EXPECT_EQ(Shown(otherCode).size(), 1u);
}

}  // namespace
