// The plug-in test bench in the real program: both information dialogs
// with their fields on fixture records, the shell's properties for folder
// rows and no selection, GetPreview of a plug-in without it, the
// comparisons' verdicts, the four GetFile modes, and the speed report.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "file_tree.h"
#include "fixture_archive.h"
#include "list_view_remote.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "test_files.h"

namespace {

using testing_support::FixtureArchive;

// The test bench's commands, by number.
constexpr int kFileInfoCommand = 32785;
constexpr int kPictureInfoCommand = 32787;
constexpr int kPreviewCommand = 32800;
constexpr int kFileInputFileInfo = 32815;
constexpr int kMemoryInputArchiveInfo = 32817;
constexpr int kMemoryInputFileInfo = 32816;
// The cases pick from this array by index as well as looping over it, so the order matters: [0] is
// the mode that reports the failures, [1] the one tried in a folder listing.
constexpr int kGetFileCommands[] = {32806, 32805, 32808, 32807};
constexpr int kSpeedCommand = 32804;

constexpr int kAskedName = 1044;  // the name GetFileInfo was given
constexpr char kFileInfoCaption[] = "ファイル情報 -GetFileInfo()";
constexpr char kPictureInfoCaption[] = "画像情報 -GetPictureInfo()";
// How long, in milliseconds, no dialog may appear before a command counts as having done nothing.
constexpr DWORD kQuietPeriod = 800;

// A picture in the fixture image plug-ins' format: "FXIMG", width, height,
// then the pixels.
std::string Picture(int width, int height) {
    // The length is given because the NUL after FXIMG belongs to the signature; without it the
    // string would end at five characters. Each dimension is then one byte and a zero byte, so
    // width and height must stay below 256.
    std::string data("FXIMG\0", 6);
    data += static_cast<char>(width);
    data += '\0';
    data += static_cast<char>(height);
    data += '\0';
    // Three bytes for each pixel: a picture of 3 by 2 gets 18 bytes of 0x40 after the 10 bytes of
    // header, 28 in all.
    return data + std::string(static_cast<size_t>(width * height * 3), '\x40');
}

class E2ETestBench : public ProgramTest {
protected:
    void AddFixture(const std::string& name) {
        ASSERT_TRUE(CopyFileA(testing_support::FixturePath(name).c_str(), (startFolder / name).c_str(), FALSE));
    }

    // Our ZIP plug-in beside the program, copied into the start folder,
    // where the program looks first.
    void AddOurZipPlugin() {
        std::string program = ProgramPath();
        // The + 1 keeps the last backslash, so the file name can be appended directly.
        std::string zip = program.substr(0, program.find_last_of('\\') + 1) + "axzip.spi";
        ASSERT_TRUE(CopyFileA(zip.c_str(), (startFolder / "axzip.spi").c_str(), FALSE));
    }

    // Starts the program with path as its newest recent file or folder and
    // opens it.
    void StartWith(const std::string& path, const std::string& title, bool folder) {
        // Written before the start, so that the entry is there when the recent command is posted.
        // The lists differ in length: four folders, eight files.
        e2e::WriteRecentList(folder ? e2e::kRecentFoldersKey : e2e::kRecentFilesKey, folder ? 4 : 8, {path});
        ASSERT_TRUE(Start());
        ASSERT_TRUE(main.PostCommand(folder ? program::kRecentFolderCommand : program::kRecentFileCommand));
        ASSERT_TRUE(TitleBecomes("Tarnwick - " + title));
        e2e::RemoteListView list(main.Control(program::kList));
        // SelectRow reads the list once without waiting, so the rows must be there before this
        // returns. A path that lists nothing would therefore fail here.
        ASSERT_TRUE(e2e::WaitUntil([&] { return list.RowCount() > 0; }));
    }

    // Selects the one row whose name is name.
    void SelectRow(const std::string& name) {
        e2e::RemoteListView list(main.Control(program::kList));
        for (int row = 0; row < list.RowCount(); ++row) {
            // Column 0 holds the bare name: the entry docs\dated.txt is found as dated.txt. With
            // equal names the first row wins.
            if (list.CellText(row, 0) == name) {
                ASSERT_TRUE(list.SelectOnly(row));
                return;
            }
        }
        FAIL() << "no row " << name;
    }

    // Runs the command and returns the box with that caption's text,
    // pressed away.
    std::string BoxAfter(int command, const std::string& caption, const std::string& screenshot = "") {
        // Failures come back as text in parentheses, so that a comparison with the expected text
        // fails and shows which step went wrong.
        if (!main.PostCommand(command)) return "(not posted)";
        return NextBox(caption, screenshot);
    }
    // With a screenshot name, the box is photographed first.
    std::string NextBox(const std::string& caption, const std::string& screenshot = "") {
        // Takes no command of its own, so it can also fetch a second box that follows from one
        // command. The caption is part of the check: a box with another caption ends as "(no
        // box)".
        HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), caption);
        if (!box) return "(no box)";
        if (!screenshot.empty()) SaveScreenshot(screenshot, box);
        // The text is read before the button is pressed, since the box is gone afterwards. Waiting
        // for it to go keeps the next command from meeting a box that is still modal.
        std::string text = e2e::MessageBoxText(box);
        e2e::PressButton(box, IDOK);
        e2e::WaitUntilGone(box);
        return text;
    }

    // The two information dialogs share control numbers with different meanings: 1008 is the
    // checksum in one and the position in the other.
    static std::string Field(HWND dialog, int id) { return e2e::TextOf(GetDlgItem(dialog, id)); }

    // "ファイル情報(&F)" on the row: its dialog, or null.
    HWND FileInformationOf(const std::string& row) {
        SelectRow(row);
        if (::testing::Test::HasFatalFailure() || !main.PostCommand(kFileInfoCommand)) return nullptr;
        return e2e::WaitForDialog(process.Id(), main.Handle(), kFileInfoCaption);
    }

    // Kept apart from startFolder, so that a listing of this folder shows the case's own files and
    // no plug-ins.
    testing_support::TempFolder work;
};

TEST_F(E2ETestBench, FileInformationShowsSizesAndCrcUnsignedAndNoTimeForZero) {
    AddFixture("fx_archive_fileinfo.spi");
    const std::string archive =
        work.Write("info.fx", FixtureArchive({{"huge.bin", "x"}, {"docs\\dated.txt", "d", 1700000000}}));
    StartWith(archive, "info.fx (fx_archive_fileinfo.spi)", false);
    HWND dialog = FileInformationOf("huge.bin");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Field(dialog, 1003), "huge.bin");
    EXPECT_EQ(Field(dialog, 1004), "");
    EXPECT_EQ(Field(dialog, 1005), "2929688 KB (3000000000 バイト)");
    EXPECT_EQ(Field(dialog, 1006), "2929688 KB (3000000000 バイト)");
    EXPECT_EQ(Field(dialog, 1007), "");
    EXPECT_EQ(Field(dialog, 1008), "0xffffffff (4294967295)");
    EXPECT_EQ(Field(dialog, 1009), "0x0000000e (14)");
    EXPECT_EQ(Field(dialog, 1010), "FXSTORE");
    EXPECT_EQ(Field(dialog, kAskedName), "huge.bin");
    EXPECT_EQ(Field(dialog, 1062), "fx_archive_fileinfo.spi");  // the plug-in that answered
    SaveScreenshot("file-info-dialog", dialog);
    EXPECT_TRUE(e2e::PressButton(dialog, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(dialog));

    dialog = FileInformationOf("dated.txt");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Field(dialog, 1004), "docs\\");
    // This plug-in knows its entries by path and file name.
    EXPECT_EQ(Field(dialog, kAskedName), "docs\\dated.txt (ファイル名では見つからない)");
    EXPECT_TRUE(std::regex_match(Field(dialog, 1007), std::regex("2023年11月1[45]日、 \\d+:13:20")))
        << Field(dialog, 1007);
    EXPECT_TRUE(e2e::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(e2e::WaitUntilGone(dialog));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// A plug-in that looks entries up by their file name alone, as the
// interface has it: the dialog shows its record, and the comparison can
// tell only the two entries that share a name apart by path, which this
// plug-in does not know.
TEST_F(E2ETestBench, GetFileInfoIsAskedByTheFileNameFirst) {
    AddFixture("fx_archive_byname.spi");
    const std::string archive = work.Write(
        "byname.fx", FixtureArchive({{"docs\\a.txt", "a"}, {"docs\\same.txt", "s1"}, {"other\\same.txt", "s2"}}));
    StartWith(archive, "byname.fx (fx_archive_byname.spi)", false);
    HWND dialog = FileInformationOf("a.txt");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Field(dialog, 1003), "a.txt");
    EXPECT_EQ(Field(dialog, 1004), "docs\\");
    EXPECT_EQ(Field(dialog, kAskedName), "a.txt");
    EXPECT_TRUE(e2e::PressButton(dialog, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(dialog));
    // Positions: the archive's header is 14 bytes, each entry's 72.
    EXPECT_EQ(BoxAfter(kFileInputFileInfo, "GetFileInfo"),
              "Not match!\n#2 other\\same.txt\nposition\nエントリ一覧: 161\nGetFileInfo (ファイル入力): 87\n"
              "ファイル名で 3 件、パスとファイル名で 0 件");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2ETestBench, PictureInformationShowsTheRecordAndItsText) {
    AddFixture("fx_image_details.spi");
    work.Write("thin.fx", Picture(1, 1));
    work.Write("wide.fx", Picture(3, 2));
    StartWith(work.Path(), work.Path(), true);

    SelectRow("thin.fx");
    ASSERT_TRUE(main.PostCommand(kPictureInfoCommand));
    HWND dialog = e2e::WaitForDialog(process.Id(), main.Handle(), kPictureInfoCaption);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Field(dialog, 1015), work / "thin.fx");
    EXPECT_EQ(Field(dialog, 1008), "(-3, 7)");
    EXPECT_EQ(Field(dialog, 1009), "1");
    EXPECT_EQ(Field(dialog, 1010), "4294967295");  // a height of -1
    EXPECT_EQ(Field(dialog, 1011), "24 bit");
    EXPECT_EQ(Field(dialog, 1012), "72");
    EXPECT_EQ(Field(dialog, 1013), "65535");
    EXPECT_EQ(Field(dialog, 1063), "fx_image_details.spi");  // the plug-in that answered
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1014)));  // no text
    EXPECT_TRUE(e2e::PressButton(dialog, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(dialog));

    SelectRow("wide.fx");
    ASSERT_TRUE(main.PostCommand(kPictureInfoCommand));
    dialog = e2e::WaitForDialog(process.Id(), main.Handle(), kPictureInfoCaption);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Field(dialog, 1010), "4294967294");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1014)));
    SaveScreenshot("picture-info-dialog", dialog);
    ASSERT_TRUE(e2e::Click(GetDlgItem(dialog, 1014)));
    HWND text = e2e::WaitForDialog(process.Id(), dialog, "内部テキスト");
    ASSERT_TRUE(text);
    EXPECT_EQ(e2e::MessageBoxText(text), "Comment: fixture\r\nAuthor: テスト");
    EXPECT_TRUE(e2e::PressButton(text, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(text));
    EXPECT_TRUE(e2e::PressButton(dialog, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(dialog));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// The shell's properties of a file row in a folder listing, and of the
// archive itself when nothing is selected in an archive listing. Wine's
// shell has no properties sheet for a file and fails the request (a
// folder's "properties" it opens as a folder window of another program),
// so what can be seen here is the program passing the system's error on
// in a box captioned "エラー", and going on.
TEST_F(E2ETestBench, FileInformationForAFolderRowOrNoSelectionAsksTheShell) {
    work.Write("plain.txt", "text");
    const std::string zip = work.Write("shell.zip", e2e_files::SmallZip());
    StartWith(work.Path(), work.Path(), true);
    SelectRow("plain.txt");
    ASSERT_TRUE(main.PostCommand(kFileInfoCommand));
    HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), "エラー");
    ASSERT_TRUE(box);
    EXPECT_FALSE(e2e::MessageBoxText(box).empty());
    SaveScreenshot("file-info-shell-error", box);
    EXPECT_TRUE(e2e::PressButton(box, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(box));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});

    AddOurZipPlugin();
    StartWith(zip, "shell.zip (axzip.spi)", false);
    EXPECT_TRUE(
        e2e::WaitUntil([&] { return e2e::RemoteListView(main.Control(program::kList)).SelectedRows().empty(); }));
    EXPECT_NE(BoxAfter(kFileInfoCommand, "エラー"), "(no box)");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2ETestBench, PreviewOfAPluginWithoutGetPreviewReportsCodeMinusOne) {
    AddFixture("fx_image_nopreview.spi");
    work.Write("p.fx", Picture(2, 2));
    StartWith(work.Path(), work.Path(), true);
    SelectRow("p.fx");
    // The caption carries the verdict here, and BoxAfter waits for exactly that one; the text
    // merely names the picture.
    EXPECT_EQ(BoxAfter(kPreviewCommand, "未対応の機能"), work / "p.fx");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2ETestBench, ComparisonsSayMatchOnOurZipPluginAndNameTheFirstDifferenceElsewhere) {
    AddOurZipPlugin();
    const std::string zip = work.Write(
        "good.zip", ziptest::BuildZip({e2e_files::Stored("docs/a.txt", "a"), e2e_files::Deflated("b.txt", "bbbb")}));
    StartWith(zip, "good.zip (axzip.spi)", false);
    EXPECT_EQ(BoxAfter(kMemoryInputArchiveInfo, "GetArchiveInfo"), "Match!");
    EXPECT_EQ(BoxAfter(kFileInputFileInfo, "GetFileInfo"), "Match!\nファイル名で 1 件、パスとファイル名で 1 件");
    EXPECT_EQ(BoxAfter(kMemoryInputFileInfo, "GetFileInfo"), "Match!\nファイル名で 1 件、パスとファイル名で 1 件");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});

    AddFixture("fx_archive_modes_differ.spi");
    const std::string differ = work.Write("differ.fx", FixtureArchive({{"plain.txt", "p"}, {"sub\\odd.txt", "o"}}));
    StartWith(differ, "differ.fx (fx_archive_modes_differ.spi)", false);
    EXPECT_EQ(BoxAfter(kMemoryInputArchiveInfo, "GetArchiveInfo", "not-match-box"),
              "Not match!\n#1 sub\\odd.txt\nfilename +8 (after NUL)\nエントリ一覧: 0x00\nメモリ入力: 0x21");
    EXPECT_EQ(BoxAfter(kFileInputFileInfo, "GetFileInfo"), "Match!\nファイル名で 1 件、パスとファイル名で 1 件");
    EXPECT_EQ(BoxAfter(kMemoryInputFileInfo, "GetFileInfo"),
              "Not match!\n#1 sub\\odd.txt\nfilename +8 (after NUL)\nエントリ一覧: 0x00\nGetFileInfo (メモリ入力): 0x21\n"
              "ファイル名で 1 件、パスとファイル名で 1 件");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});

    // In a folder listing they do nothing.
    StartWith(work.Path(), work.Path(), true);
    SelectRow("good.zip");
    for (int command : {kMemoryInputArchiveInfo, kFileInputFileInfo, kMemoryInputFileInfo, kGetFileCommands[1]}) {
        ASSERT_TRUE(main.PostCommand(command));
    }
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2ETestBench, TheFourGetFileModesWriteTheSameFiles) {
    AddOurZipPlugin();
    const std::string zip =
        work.Write("modes.zip", ziptest::BuildZip({e2e_files::Deflated("readme.txt", std::string(3000, 'r')),
                                                   e2e_files::Stored("docs/sub/note.txt", "note")}));
    const std::string out = work / "out";
    e2e::WriteDword(e2e::kConfigKey, "OutPathType", 2);
    e2e::WriteDword(e2e::kConfigKey, "flags", 0x14);  // no folder per archive
    e2e::WriteString(e2e::kConfigKey, "OutPath", out);
    StartWith(zip, "modes.zip (axzip.spi)", false);
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(e2e::PressKeys(main.Handle(), {VK_CONTROL, 'A'}));
    ASSERT_TRUE(e2e::WaitUntil([&] { return list.SelectedRows().size() == 2; }));
    const std::vector<std::string> files = {"docs\\sub\\note.txt", "readme.txt"};
    for (int command : kGetFileCommands) {
        testing_support::RemoveTree(out);
        ASSERT_TRUE(main.PostCommand(command));
        EXPECT_TRUE(e2e::WaitUntil([&] { return testing_support::FilesBelow(out) == files; })) << command;
        EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::DialogsOf(process.Id(), main.Handle()).empty(); }));
        EXPECT_EQ(testing_support::ReadFile(out + "\\readme.txt"), std::string(3000, 'r')) << command;
        EXPECT_EQ(testing_support::ReadFile(out + "\\docs\\sub\\note.txt"), "note") << command;
    }
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2ETestBench, TheGetFileModesSayWhyEachEntryFailed) {
    // A plug-in after it that would give every entry: the bench tests the
    // plug-in that listed the archive alone.
    AddFixture("fx_archive_faulty.spi");
    AddFixture("fx_archive.spi");
    e2e::WritePluginOrder({"fx_archive_faulty.spi"});
    const std::string archive = work.Write(
        "faulty.fx", FixtureArchive({{"good.txt", "fine"}, {"short.txt", std::string(100, 's')}, {"fail.txt", "x"}}));
    e2e::WriteDword(e2e::kConfigKey, "OutPathType", 2);
    e2e::WriteDword(e2e::kConfigKey, "flags", 0x14);
    e2e::WriteString(e2e::kConfigKey, "OutPath", work / "out");
    StartWith(archive, "faulty.fx (fx_archive_faulty.spi)", false);
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(e2e::PressKeys(main.Handle(), {VK_CONTROL, 'A'}));
    ASSERT_TRUE(e2e::WaitUntil([&] { return list.SelectedRows().size() == 3; }));
    EXPECT_EQ(BoxAfter(kGetFileCommands[0], "展開できない", "getfile-failures"),
              "short.txt (記録のサイズより小さいブロック)\nfail.txt (データが壊れている)\n");
    EXPECT_EQ(testing_support::ReadFile(work / "out\\good.txt"), "fine");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// A plug-in that writes files under names and in folders of its own: the
// files come out as their records name them, and a box after the run says
// what the plug-in wrote, so that its author can see it.
TEST_F(E2ETestBench, TheGetFileToFileModesSayWhatThePluginWrote) {
    AddFixture("fx_archive_own_names.spi");
    const std::string archive = work.Write(
        "own.fx", FixtureArchive({{"docs\\verylongname.txt", "v"}, {"short.txt", "s"}, {"docs\\sub\\b.txt", "b"}}));
    const std::string out = work / "out";
    e2e::WriteDword(e2e::kConfigKey, "OutPathType", 2);
    e2e::WriteDword(e2e::kConfigKey, "flags", 0x14);
    e2e::WriteString(e2e::kConfigKey, "OutPath", out);
    StartWith(archive, "own.fx (fx_archive_own_names.spi)", false);
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(e2e::PressKeys(main.Handle(), {VK_CONTROL, 'A'}));
    ASSERT_TRUE(e2e::WaitUntil([&] { return list.SelectedRows().size() == 3; }));
    const std::vector<std::string> files = {"docs\\sub\\b.txt", "docs\\verylongname.txt", "short.txt"};
    for (int command : {kGetFileCommands[1], kGetFileCommands[3]}) {
        testing_support::RemoveTree(out);
        EXPECT_EQ(BoxAfter(command, "GetFile", command == kGetFileCommands[1] ? "getfile-written-names" : ""),
                  "プラグインが書いた名前 → 移したレコードの名前:\n"
                  "docs\\verylong.txt → docs\\verylongname.txt\n"
                  "docs\\sub\\b.txt → docs\\sub\\b.txt\n")
            << command;
        EXPECT_EQ(testing_support::FilesBelow(out), files) << command;
    }
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2ETestBench, SpeedReportWithCountZeroAndWithAFailureInRepetitionFive) {
    const std::string kTime = "\\d+\\.\\d{3} \\[sec\\.\\]";
    work.Write("p.fx", Picture(2, 2));

    AddFixture("fx_image.spi");
    e2e::WriteDword(e2e::kConfigKey, "performanceCount", 0);
    StartWith(work.Path(), work.Path(), true);
    SelectRow("p.fx");
    std::string report = BoxAfter(kSpeedCommand, "計測結果 - " + (work / "p.fx"));
    // The whole report has to match. The plug-in's folder and the measured time are left open, and
    // a count of 0 still yields a report with a time.
    EXPECT_TRUE(std::regex_match(
        report, std::regex("Plug-in\t: .*fx_image\\.spi\nType\t: 00IN\n\nCount\t: 0\nTime\t: " + kTime)))
        << report;
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});

    // Done after the first copy has ended, because Windows does not delete a DLL that is still
    // loaded. Left in place, it could take the picture instead of the plug-in that fails.
    ASSERT_TRUE(DeleteFileA((startFolder / "fx_image.spi").c_str()));
    AddFixture("fx_image_fails_fifth.spi");
    e2e::WriteDword(e2e::kConfigKey, "performanceCount", 100);
    StartWith(work.Path(), work.Path(), true);
    SelectRow("p.fx");
    ASSERT_TRUE(main.PostCommand(kSpeedCommand));
    // One command brings two boxes in turn. The failure has to be pressed away before the report
    // comes, and the report still gives the full count of 100.
    EXPECT_EQ(NextBox("データが壊れている"), "計測に失敗");
    report = NextBox("計測結果 - " + (work / "p.fx"), "speed-report");
    EXPECT_TRUE(std::regex_match(
        report, std::regex("Plug-in\t: .*fx_image_fails_fifth\\.spi\nType\t: 00IN\n\nCount\t: 100\nTime\t: " + kTime)))
        << report;
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
