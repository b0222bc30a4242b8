// "展開(&E)" in the real program: selected entries with their sub-folders
// to a chosen folder, beside the archive and to the desktop, with and
// without a folder named after the archive, with the records' times; the
// selected archives of a folder listing; "中止" during a run; and a plug-in
// whose names try to leave the output folder, whose blocks are shorter than
// its records say and whose GetFile fails; an output folder that takes no
// files.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_tree.h"
#include "fixture_archive.h"
#include "list_view_remote.h"
#include "message_boxes.h"
#include "output_case.h"
#include "program_ids.h"
#include "program_test.h"
#include "read_only_folder.h"
#include "registry.h"
#include "test_files.h"

namespace {

using testing_support::FilesBelow;
using testing_support::FixtureArchive;
using testing_support::ReadFile;

// Passed to NextBox both for the list of names that were not extracted, one per line, and for the
// message that the output folder cannot be written to.
constexpr char kComplaint[] = "展開できない";
// The seconds, 20, are even, so even a ZIP's DOS time, which counts in steps of two seconds, can
// hold this time exactly.
constexpr uint32_t kEntryTime = 1700000000;  // 2023-11-14 22:13:20 UTC

using namespace e2e_output;
// With kArchiveFolder the readme of pics.zip lands in "pics\readme.txt" below the output folder,
// without it directly in "readme.txt".
constexpr DWORD kFlagsWithArchiveFolder = kSearchSusieFolder | kSubfolders | kArchiveFolder;
constexpr DWORD kFlagsWithoutArchiveFolder = kSearchSusieFolder | kSubfolders;

class E2EExtract : public OutputCase {
protected:
    // "展開(&E)", then waits until the files are there and the run is over.
    void ExtractAndWaitFor(const std::string& folder, const Files& files) {
        // A failed ASSERT here leaves only this helper; the calling test goes on with its next
        // line.
        ASSERT_TRUE(main.PostCommand(program::kExtractCommand));
        // The whole list must match, so a file too many fails the wait just as a missing one does.
        // Only names are compared; contents and times need their own checks.
        EXPECT_TRUE(e2e::WaitUntil([&] { return FilesBelow(folder) == files; })) << Joined(FilesBelow(folder));
        // The last file can be there while the run's dialog is still open, so the files alone do
        // not show that the run is over.
        EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::DialogsOf(process.Id(), main.Handle()).empty(); }));
    }
};

// A ZIP with a deflated text that carries its own time, and entries in
// sub-folders, one of them with trail bytes 0x5C in both its names.
std::string PicturesZip() {
    ziptest::ZipEntry readme = e2e_files::Deflated("readme.txt", std::string(5000, 'r'));
    readme.unixTime = kEntryTime;
    // 0x5C is also the backslash, so code that looks for separators byte by byte would cut these
    // two names in the middle of a character.
    return ziptest::BuildZip({readme, e2e_files::Stored("docs/sub/note.txt", "note"),
                              e2e_files::Stored("表/能.txt", "trail bytes")});
}
// In the order FilesBelow gives, not the archive's order, since the lists are compared element by
// element.
const Files kPicturesFiles = {"docs\\sub\\note.txt", "readme.txt", "表\\能.txt"};

// Puts the folder before each name and keeps the order: "new\pics" and "readme.txt" give
// "new\pics\readme.txt".
Files Below(const std::string& folder, const Files& files) {
    Files below;
    for (const std::string& f : files) below.push_back(folder + "\\" + f);
    return below;
}

TEST_F(E2EExtract, SelectedEntriesGoBelowAChosenFolderThatIsMadeWithTheirSubFoldersAndTimes) {
    const std::string archive = work.Write("pics.zip", PicturesZip());
    const std::string out = work / "out\\new";  // does not exist yet
    SetOutput(kChosenFolder, kFlagsWithArchiveFolder, out);
    StartWith(archive, "pics.zip (axzip.spi)");
    // Looks from the parent "out", so the list also shows that "new" was made and that nothing
    // landed beside it.
    ExtractAndWaitFor(work / "out", Below("new\\pics", kPicturesFiles));
    EXPECT_EQ(ReadFile(out + "\\pics\\readme.txt"), std::string(5000, 'r'));
    EXPECT_EQ(ReadFile(out + "\\pics\\表\\能.txt"), "trail bytes");
    EXPECT_EQ(testing_support::LastWriteTimestamp(out + "\\pics\\readme.txt"), kEntryTime);
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2EExtract, BesideTheArchiveWithoutItsFolderAndToTheDesktopWithIt) {
    const std::string archive = work.Write("e2e-extract.zip", PicturesZip());
    SetOutput(kBesideFile, kFlagsWithoutArchiveFolder);
    StartWith(archive, "e2e-extract.zip (axzip.spi)");
    Files beside = kPicturesFiles;
    // The archive lies in the folder that is listed, so it belongs to the expected files; index 1
    // puts it between "docs\sub\note.txt" and "readme.txt", where the sorted list has it.
    beside.insert(beside.begin() + 1, "e2e-extract.zip");
    ExtractAndWaitFor(work.Path(), beside);
    // The program is ended here so that the second half starts it afresh with the other output
    // settings.
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});

    char desktop[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop)));
    const std::string onDesktop = std::string(desktop) + "\\e2e-extract";
    // This is the user's real desktop, not a temporary folder: files left by an earlier run would
    // satisfy the wait below before anything was extracted.
    testing_support::RemoveTree(onDesktop);
    SetOutput(kDesktop, kFlagsWithArchiveFolder);
    StartWith(archive, "e2e-extract.zip (axzip.spi)");
    ExtractAndWaitFor(onDesktop, kPicturesFiles);
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    testing_support::RemoveTree(onDesktop);
}

TEST_F(E2EExtract, TheSelectedArchivesOfAFolderComeOutWholeAndOtherFilesAreListed) {
    const std::string listed = work.MakeFolder("listed");
    work.Write("listed\\one.zip", ziptest::BuildZip({e2e_files::Stored("a.txt", "1"), e2e_files::Stored("sub/b.txt", "2")}));
    work.Write("listed\\two.zip", e2e_files::SmallZip("c.txt"));
    work.Write("listed\\notes.txt", "no archive");
    const std::string out = work / "out";
    SetOutput(kChosenFolder, kFlagsWithArchiveFolder, out);
    // The window title of a folder listing carries the folder's full path, so the path serves as
    // the expected title too.
    StartWith(listed, listed, true);
    ASSERT_TRUE(main.PostCommand(program::kExtractCommand));
    // The box must be awaited first: the check of the files below looks only once and relies on
    // the run having got this far.
    EXPECT_EQ(NextBox(kComplaint), "notes.txt\n");
    EXPECT_EQ(FilesBelow(out), (Files{"one\\a.txt", "one\\sub\\b.txt", "two\\c.txt"}));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2EExtract, AbortDuringARunStopsAtTheNextEntryAndClosesTheDialog) {
    AddFixture("fx_archive_faulty.spi");
    std::vector<testing_support::FixtureEntry> entries;
    // Far more entries than the three awaited below, so that some are still to come when the
    // button is pressed.
    for (int i = 0; i < 40; ++i) entries.push_back({"slow" + std::to_string(i) + ".txt", "slow entry"});
    const std::string archive = work.Write("slow.fx", FixtureArchive(entries));
    const std::string out = work / "out";
    SetOutput(kChosenFolder, kFlagsWithoutArchiveFolder, out);
    StartWith(archive, "slow.fx (fx_archive_faulty.spi)");
    ASSERT_TRUE(main.PostCommand(program::kExtractCommand));

    HWND dialog = e2e::WaitForDialog(process.Id(), main.Handle(), kProgressCaption);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), main.Handle());
    // Three files on disk prove that the run is under way, so the abort comes in the middle and
    // not before the first entry.
    ASSERT_TRUE(e2e::WaitUntil([&] { return FilesBelow(out).size() >= 3; }));
    SaveScreenshot("extract-progress", dialog);
    ASSERT_TRUE(e2e::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(e2e::WaitUntilGone(dialog, 3000));
    // Counted only once the dialog is gone. The same count after the quiet period shows that no
    // entry is written behind the closed dialog.
    const size_t written = FilesBelow(out).size();
    EXPECT_LT(written, entries.size());
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));
    EXPECT_EQ(FilesBelow(out).size(), written);
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2EExtract, AMisbehavingPluginsEntriesAreListedAndNothingLandsOutsideTheOutputFolder) {
    AddFixture("fx_archive_faulty.spi");
    const std::string archive = work.Write("bad.fx", FixtureArchive({{"..\\..\\evil1.txt", "x"},
                                                                       {"sub\\..\\..\\evil2.txt", "x"},
                                                                       {"C:\\evil3.txt", "x"},
                                                                       {"short.txt", "0123456789"},
                                                                       {"fail.txt", "x"},
                                                                       {"ok\\good.txt", "fine", kEntryTime}}));
    // Two levels deep, so that names climbing out would still land where the test looks: from
    // "deep\out", "..\..\evil1.txt" leads to the work folder itself and "sub\..\..\evil2.txt" to
    // "deep".
    const std::string out = work.MakeFolder("deep\\out");
    SetOutput(kChosenFolder, kFlagsWithoutArchiveFolder, out);
    StartWith(archive, "bad.fx (fx_archive_faulty.spi)");
    ASSERT_TRUE(main.PostCommand(program::kExtractCommand));
    // The names come in the archive's order and as the archive spells them; "ok\good.txt", the
    // last entry, is missing because the failures before it do not end the run.
    EXPECT_EQ(NextBox(kComplaint), "..\\..\\evil1.txt\nsub\\..\\..\\evil2.txt\nC:\\evil3.txt\nshort.txt\nfail.txt\n");
    // Lists the whole work folder, not just the output folder, and so also shows that "short.txt"
    // and "fail.txt" leave no partial file behind.
    EXPECT_EQ(FilesBelow(work.Path()), (Files{"bad.fx", "deep\\out\\ok\\good.txt"}));
    EXPECT_EQ(testing_support::LastWriteTimestamp(out + "\\ok\\good.txt"), kEntryTime);
    // An absolute path would land outside the work folder, where the list above cannot see it.
    EXPECT_FALSE(testing_support::FileExists("C:\\evil3.txt"));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2EExtract, AnOutputFolderThatTakesNoFilesStopsTheRunWithAMessage) {
    const std::string archive = work.Write("pics.zip", PicturesZip());
    const std::string out = work.MakeFolder("out");
    SetOutput(kChosenFolder, kFlagsWithoutArchiveFolder, out);
    // Has to stay in scope until the run is over, and comes after MakeFolder because it needs the
    // folder to exist.
    testing_support::ReadOnlyFolder readOnly(out);
    if (!readOnly.Works()) GTEST_SKIP() << "this system cannot make a folder read-only";
    StartWith(archive, "pics.zip (axzip.spi)");
    ASSERT_TRUE(main.PostCommand(program::kExtractCommand));
    EXPECT_NE(NextBox(kComplaint).find("出力先フォルダに書き込めません"), std::string::npos);
    // Of the three entries only the first is named: the run stopped there instead of failing on
    // each entry in turn.
    EXPECT_EQ(NextBox(kComplaint), "readme.txt\n");
    EXPECT_TRUE(FilesBelow(out).empty());
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
