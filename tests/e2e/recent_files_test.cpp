// The recent files of the real program as its registry keeps them: eight
// at most, a reopened path moved to the top in its new letter case, and a
// file that is gone reported and dropped from the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropped_files.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "test_files.h"

namespace {

using E2ERecentFiles = ProgramTest;
using Paths = std::vector<std::string>;

std::string InUpperCase(std::string path) {
    CharUpperBuffA(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

TEST_F(E2ERecentFiles, TheListKeepsEightMovesAReopenedPathToTheTopAndDropsADeletedFile) {
    Paths zip(11);  // zip[1] to zip[10]
    for (int i = 1; i <= 10; ++i) zip[i] = startFolder.Write("z" + std::to_string(i) + ".zip", e2e_files::SmallZip());
    e2e::WriteRecentList(e2e::kRecentFilesKey, 8, {zip[8], zip[7], zip[6], zip[5], zip[4], zip[3], zip[2], zip[1]});
    ASSERT_TRUE(DeleteFileA(zip[3].c_str()));
    ASSERT_TRUE(Start());
    auto recentFilesBecome = [&](const Paths& expected) {
        return e2e::WaitUntil([&] { return e2e::ReadRecentList(e2e::kRecentFilesKey) == expected; });
    };

    // The deleted file is the sixth newest.
    ASSERT_TRUE(main.PostCommand(program::kRecentFileCommand + 5));
    HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), "ファイル読み込みエラー");
    ASSERT_TRUE(box);
    EXPECT_EQ(e2e::MessageBoxText(box), zip[3]);
    ASSERT_TRUE(e2e::PressButton(box, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(box));
    EXPECT_TRUE(recentFilesBecome({zip[8], zip[7], zip[6], zip[5], zip[4], zip[2], zip[1]}));
    EXPECT_EQ(main.Title(), "Tarnwick");

    // Opened files come first; past eight the oldest goes.
    const HWND page = main.Page(program::kListPage);
    auto drop = [&](const std::string& path, const std::string& title) {
        e2e::DroppedFiles dropped(page, {path});
        return dropped.Post() && TitleBecomes(title);
    };
    ASSERT_TRUE(drop(zip[9], "Tarnwick - z9.zip (axzip.spi)"));
    EXPECT_TRUE(recentFilesBecome({zip[9], zip[8], zip[7], zip[6], zip[5], zip[4], zip[2], zip[1]}));
    ASSERT_TRUE(drop(zip[10], "Tarnwick - z10.zip (axzip.spi)"));
    EXPECT_TRUE(recentFilesBecome({zip[10], zip[9], zip[8], zip[7], zip[6], zip[5], zip[4], zip[2]}));

    // The same file by another spelling: one entry, spelt the new way.
    const std::string shouted = InUpperCase(zip[5]);
    ASSERT_TRUE(drop(shouted, "Tarnwick - Z5.ZIP (axzip.spi)"));
    EXPECT_TRUE(recentFilesBecome({shouted, zip[10], zip[9], zip[8], zip[7], zip[6], zip[4], zip[2]}));

    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    EXPECT_EQ(e2e::ReadDword(e2e::kRecentFilesKey, "DocumentCount"), DWORD{8});
    EXPECT_EQ(e2e::ReadRecentList(e2e::kRecentFilesKey).size(), 8u);
}

}  // namespace
