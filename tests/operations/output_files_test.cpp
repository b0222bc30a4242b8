// Writing output files: replaced only by complete new ones, with the
// entry's times; the failure list; the output folder by the settings.
#include <gtest/gtest.h>

#include <string>

#include "app_context.h"
#include "failure_list.h"
#include "file_tree.h"
#include "file_times.h"
#include "output_folder.h"
#include "registry_keys.h"
#include "safe_file.h"
#include "selection.h"
#include "test_support.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;

// Both ways out of a replacement are run against the same target. An object that goes out of scope
// uncommitted leaves the old contents, and the one-call form swaps in the new. After either, the
// folder must list just 表.txt, so a leftover working file fails the test even when the target
// itself is right.
TEST(ReplacingFile, ReplacesAnExistingFileOnlyWhenTheNewOneIsComplete) {
    TempFolder temp;
    std::string target = temp.Write("表.txt", "old contents");
    {
        operations::ReplacingFile out;
        ASSERT_TRUE(out.Create(target));
        ASSERT_TRUE(out.Write("new", 3));
        // Not committed: the old file stays, and the half-written one goes.
    }
    EXPECT_EQ(ReadFile(target), "old contents");
    EXPECT_EQ(testing_support::FilesBelow(temp.Path()), std::vector<std::string>{"表.txt"});

    // A return of 0 means success here; failures come back as a system error code. The last
    // argument is the entry's time in seconds since 1970.
    EXPECT_EQ(operations::WriteReplacing(target, "new contents", 12, 0x7FFFFFFF), 0u);
    EXPECT_EQ(ReadFile(target), "new contents");
    EXPECT_EQ(testing_support::FilesBelow(temp.Path()), std::vector<std::string>{"表.txt"});

    // 0x7FFFFFFF is 2038-01-19 03:14:07 UTC, as creation and last-write time.
    HANDLE file = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME created, written;
    ASSERT_TRUE(GetFileTime(file, &created, nullptr, &written));
    CloseHandle(file);
    SYSTEMTIME utc;
    ASSERT_TRUE(FileTimeToSystemTime(&written, &utc));
    EXPECT_EQ(utc.wYear, 2038);
    EXPECT_EQ(utc.wMonth, 1);
    EXPECT_EQ(utc.wDay, 19);
    EXPECT_EQ(utc.wHour, 3);
    EXPECT_EQ(utc.wMinute, 14);
    EXPECT_EQ(utc.wSecond, 7);
    // Creation time must equal last-write time exactly, so the calendar check above covers both.
    EXPECT_EQ(CompareFileTime(&created, &written), 0);
}

TEST(ReplacingFile, ReportsTheSystemsErrorAndLeavesNothing) {
    TempFolder temp;
    // The parent folder does not exist, and WriteReplacing is expected to hand back the system's
    // code for that rather than create it.
    EXPECT_EQ(operations::WriteReplacing(temp / "missing\\a.txt", "x", 1, 0), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A new file that is not completed is not left behind either.
    {
        operations::ReplacingFile out;
        ASSERT_TRUE(out.Create(temp / "new.txt"));
        ASSERT_TRUE(out.Write("half", 4));
    }
    EXPECT_FALSE(testing_support::FileExists(temp / "new.txt"));
    // A folder of the final name is not replaced.
    temp.MakeFolder("taken");
    // The exact code is left open, since just the refusal matters. The listing after it must be
    // empty, so the data written before the refusal has to be gone as well.
    EXPECT_NE(operations::WriteReplacing(temp / "taken", "x", 1, 0), 0u);
    EXPECT_TRUE(testing_support::FilesBelow(temp.Path()).empty());
    EXPECT_NE(GetFileAttributesA((temp / "taken").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// Zero means "no time given". Taken literally it would date the file to 1970, far below the bound
// checked at the end.
TEST(ReplacingFile, TimeStampZeroKeepsTheSystemsTimes) {
    TempFolder temp;
    FILETIME before;
    GetSystemTimeAsFileTime(&before);
    std::string target = temp / "a.txt";
    ASSERT_EQ(operations::WriteReplacing(target, "x", 1, 0), 0u);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &data));
    // A FILETIME is two 32-bit halves. Low half first, they are joined into one 64-bit number that
    // can be added to and compared.
    ULARGE_INTEGER a{{before.dwLowDateTime, before.dwHighDateTime}};
    ULARGE_INTEGER b{{data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime}};
    // FILETIME counts units of 100 ns, so 20000000 is two seconds. The allowance goes to the
    // file's side because a rounded write time may fall slightly before the moment noted at the
    // start.
    EXPECT_GE(b.QuadPart + 20000000ull, a.QuadPart);  // within two seconds' rounding
}

TEST(FailureList, ListsEveryNameAndKeepsALongListOnTheScreen) {
    operations::FailureList list;
    EXPECT_TRUE(list.Empty());
    list.Add("a.txt");
    list.Add("..\\表.txt");
    EXPECT_EQ(list.Text(), "a.txt\n..\\表.txt\n");

    for (int i = 0; i < 40; ++i) list.Add("x");
    EXPECT_EQ(list.Count(), 42u);
    std::string text = list.Text();
    // With 42 names, 30 get a line each and one closing line counts the other 12, which makes 31
    // line breaks.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 31);
    EXPECT_NE(text.find("ほか 12 件"), std::string::npos);

}

// Hold reserves a position for a name not yet known, and Settle fills it later. The list here is
// first, [a], after a, [b], [c], last, settled in the order c, b, a.
TEST(FailureList, HeldPlacesKeepTheOrderWhateverOrderTheyAreSettledIn) {
    operations::FailureList list;
    list.Add("first");
    size_t a = list.Hold();
    list.Add("after a");
    size_t b = list.Hold();
    size_t c = list.Hold();
    list.Add("last");
    // Nothing behind a held place counts until every place before it is settled.
    list.Settle(c, "c");
    // An empty text gives the place up: it stops blocking what follows and adds no name.
    list.Settle(b, "");  // written after all
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"first"}));
    // Place a was the last gap, so everything queued behind it appears at once: a, after a, c and
    // last join first, and b is missing.
    list.Settle(a, "a");
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"first", "a", "after a", "c", "last"}));
    // Places go on being held after the list has caught up.
    size_t d = list.Hold();
    list.Add("after d");
    list.Settle(d, "d");
    // Five names stood before, and "d" and "after d" make seven.
    EXPECT_EQ(list.Count(), 7u);
    EXPECT_EQ(list.Names().back(), "after d");
}

// Member order matters. The registry key, the caught boxes and the current directory are in place
// before the context is built, and cd needs the path of plugins. Destruction runs the other way,
// so the context goes first.
class OutputFolderTest : public ::testing::Test {
protected:
    testing_support::ScopedRegistryKey maker{TW_REG_MAKER_KEY};
    testing_support::CapturedMessageBoxes boxes;
    TempFolder plugins;
    testing_support::ScopedCurrentDirectory cd{plugins.Path()};
    core::AppContext context{"no-codec.dll"};
    TempFolder temp;

    // The selection of a row of the context's listing, as the list page takes it.
    core::Selection Shown(bool archiveView) const {
        // Location and source file are read from the context at the moment of the call, so the
        // tests set the current path first and take a fresh selection for every query.
        core::Selection selection;
        selection.archiveView = archiveView;
        selection.location = context.CurrentPath();
        selection.sourceFile = context.SourceFile();
        return selection;
    }
};

// OutPathType picks the source of the folder: 1 follows the shown listing, 2 uses OutPath, 0 is
// the desktop.
TEST_F(OutputFolderTest, FollowsTheSettingsAndCreatesTheFolder) {
    using operations::OutputFolderResult;
    std::string folder;
    context.SetCurrentPath((temp / "表\\pics.zip").c_str());
    context.Settings().OutPathType = 1;
    temp.MakeFolder("表");
    // In an archive view the location is the archive itself, so its last element is cut to get the
    // folder. The cut must fall after 表, whose second byte looks like a separator.
    EXPECT_EQ(operations::SelectedEntryOutputFolder(context, Shown(true), folder), OutputFolderResult::kReady);
    EXPECT_EQ(folder, temp / "表");

    context.SetCurrentPath(temp.Path().c_str());
    // In a folder view the location already is the folder and is taken whole.
    EXPECT_EQ(operations::SelectedEntryOutputFolder(context, Shown(false), folder), OutputFolderResult::kReady);
    EXPECT_EQ(folder, temp.Path());

    context.Settings().OutPathType = 2;
    context.Settings().OutPath = temp / "new\\out";
    // Neither "new" nor "out" exists yet, so two levels have to be made.
    EXPECT_EQ(operations::SelectedEntryOutputFolder(context, Shown(true), folder), OutputFolderResult::kReady);
    EXPECT_EQ(folder, temp / "new\\out");
    EXPECT_NE(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);

    temp.Write("file", "x");
    context.Settings().OutPath = temp / "file\\sub";
    // "file" is an ordinary file, so no folder can be made below it.
    EXPECT_EQ(operations::SelectedEntryOutputFolder(context, Shown(true), folder), OutputFolderResult::kCannotCreate);

    context.Settings().OutPath.clear();
    EXPECT_EQ(operations::SelectedEntryOutputFolder(context, Shown(true), folder), OutputFolderResult::kNotSet);

    // The test prefix's desktop is a real folder.
    context.Settings().OutPathType = 0;
    EXPECT_EQ(operations::SelectedEntryOutputFolder(context, Shown(true), folder), OutputFolderResult::kReady);
    EXPECT_FALSE(folder.empty());
}

}  // namespace
