// Extracting selected entries and selected archive files, without the
// dialog: every GetFile mode, the output folder by the settings, and the
// archive plug-in's outside input (names that try to leave the output
// folder, blocks smaller than the record says, a failing GetFile, entries
// too large for memory) handled without writing anywhere else.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_context.h"
#include "entry_table.h"
#include "entry_writer.h"
#include "file_tree.h"
#include "fixture_archive.h"
#include "folder_tree.h"
#include "mbcs.h"
#include "operation_case.h"
#include "plugin_selection.h"
#include "read_only_folder.h"
#include "small_disk.h"
#include "registry_keys.h"
#include "selected_extraction.h"
#include "susie_plugin.h"
#include "test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::TempFolder;

using Entry = testing_support::FixtureEntry;
using testing_support::FixtureArchive;

// Gives files alone, as paths relative to the folder; an empty folder does not show up in the
// result.
std::vector<std::string> Tree(const std::string& folder) { return testing_support::FilesBelow(folder); }

class ExtractionTest : public OperationCase {
protected:
    // A context whose only archive plug-in is `plugin`.
    void Start(const std::string& plugin) {
        OperationCase::Start({plugin}, testing_support::FixturePath("fx_codec.dll"));
    }
    void SetUp() override { Start("fx_archive.spi"); }

};

TEST_F(ExtractionTest, EveryGetFileModeWritesTheSelectedEntriesBelowAFolderNamedAfterTheArchive) {
    const uint32_t time = 0x5F5E1000;  // 2020-09-13 12:26:40 UTC
    std::string archive = files.Write("pics.fx", FixtureArchive({{"a.txt", "alpha", time},
                                                                 {"dir\\sub\\b.txt", "beta", time + 60},
                                                                 {"表\\名前.txt", "gamma"},
                                                                 {"skip.txt", "not selected"}}));
    Open(archive);
    // (The fixture splits its names at the last byte 0x5C, so only the
    // folder's name has such a trail byte.)
    for (unsigned mode : {0x100u, 0x0u, 0x101u, 0x1u}) {
        SCOPED_TRACE(mode);
        context->Settings().OutPath = files / ("out" + std::to_string(mode) + "\\new");  // does not exist yet
        progress.items.clear();
        const operations::Outcome outcome =
            operations::ExtractSelectedEntries(*context, Entries({0, 1, 2}), mode, progress);

        std::string out = context->Settings().OutPath + "\\pics\\";
        EXPECT_EQ(Tree(context->Settings().OutPath), (std::vector<std::string>{"pics\\a.txt", "pics\\dir\\sub\\b.txt",
                                                                    "pics\\表\\名前.txt"}));
        EXPECT_EQ(ReadFile(out + "a.txt"), "alpha");
        EXPECT_EQ(ReadFile(out + "dir\\sub\\b.txt"), "beta");
        EXPECT_EQ(ReadFile(out + "表\\名前.txt"), "gamma");
        EXPECT_EQ(progress.items, (std::vector<std::string>{"a.txt", "b.txt", "名前.txt"}));
        if (mode & susie::kOutputMemory) {
            // The program writes these files, with the records' times.
            EXPECT_EQ(testing_support::LastWriteTimestamp(out + "a.txt"), time);
            EXPECT_EQ(testing_support::LastWriteTimestamp(out + "dir\\sub\\b.txt"), time + 60);
        }
        EXPECT_TRUE(outcome.Silent());
    }
}

TEST_F(ExtractionTest, BesideTheArchiveWithoutAFolderForItAndStoppingAtAbort) {
    std::string archive = files.Write("pics.fx", FixtureArchive({{"a.txt", "1"}, {"b.txt", "2"}, {"c.txt", "3"}}));
    Open(archive);
    context->Settings().OutPathType = 1;
    context->Settings().createArchiveFolder = false;
    progress.stopAfter = 2;
    operations::ExtractSelectedEntries(*context, Entries({0, 1, 2}), susie::kOutputMemory, progress);
    EXPECT_EQ(Tree(files.Path()), (std::vector<std::string>{"a.txt", "b.txt", "pics.fx"}));
}

TEST_F(ExtractionTest, AMissingOutputFolderIsSaidAndNothingIsWritten) {
    // Never into the process's current folder instead.
    std::string archive = files.Write("pics.fx", FixtureArchive({{"a.txt", "1"}}));
    Open(archive);
    context->Settings().OutPath.clear();
    const operations::Outcome outcome =
        operations::ExtractSelectedEntries(*context, Entries({0}), susie::kOutputMemory, progress);
    EXPECT_EQ(outcome.outputFolder, operations::OutputFolderResult::kNotSet);
    EXPECT_FALSE(FileExists(plugins / "a.txt"));
    EXPECT_TRUE(progress.items.empty());
}

TEST_F(ExtractionTest, AnOutputFolderThatTakesNoFilesStopsTheRunWithAMessage) {
    std::string archive = files.Write("pics.fx", FixtureArchive({{"a.txt", "1"}, {"sub\\b.txt", "2"}, {"c.txt", "3"}}));
    Open(archive);
    context->Settings().createArchiveFolder = false;
    std::string out = files.MakeFolder("out");
    files.Write("out\\a.txt", "old");
    testing_support::ReadOnlyFolder readOnly(out);
    if (!readOnly.Works()) GTEST_SKIP() << "this system cannot make a folder read-only";
    const operations::Outcome outcome =
        operations::ExtractSelectedEntries(*context, Entries({0, 1, 2}), susie::kOutputMemory, progress);
    // The first entry fails, and since the folder takes nothing the run
    // stops there: why, and the list.
    EXPECT_EQ(progress.items, std::vector<std::string>{"a.txt"});
    EXPECT_NE(outcome.stopText.find("出力先フォルダに書き込めません"), std::string::npos);
    EXPECT_EQ(outcome.failures, Names{"a.txt"});
    EXPECT_EQ(ReadFile(files / "out\\a.txt"), "old");
}

TEST_F(ExtractionTest, AFullDiskStopsTheRunAndLeavesNoPartOfTheFileItCouldNotWrite) {
    const std::string block(40 * 1024, 'b');
    std::string archive = files.Write("pics.fx", FixtureArchive({{"one.bin", block}, {"two.bin", block}, {"three.bin", block}}));
    Open(archive);
    context->Settings().createArchiveFolder = false;
    std::string out = files.MakeFolder("out");
    testing_support::SmallDisk disk(out, 64);
    if (!disk.Works()) GTEST_SKIP() << "this system cannot mount a small disk";
    const operations::Outcome outcome =
        operations::ExtractSelectedEntries(*context, Entries({0, 1, 2}), susie::kOutputMemory, progress);
    // A file written behind fails while the next entry may have begun: the
    // run stops there, and nothing of that entry is written or listed.
    ASSERT_GE(progress.items.size(), 2u);
    EXPECT_LE(progress.items.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(progress.items.begin(), progress.items.begin() + 2),
              (std::vector<std::string>{"one.bin", "two.bin"}));
    EXPECT_NE(outcome.stopText.find("ディスクの空き容量が足りません"), std::string::npos);
    EXPECT_EQ(outcome.failures, Names{"two.bin"});
    EXPECT_EQ(Tree(out), std::vector<std::string>{"one.bin"});
    EXPECT_EQ(ReadFile(out + "\\one.bin"), block);
}

// A run makes each folder once; one that went meanwhile is made again, for
// a file written behind (the second) and for one too large for that.
TEST_F(ExtractionTest, AFolderThatGoesInTheMiddleOfARunIsMadeAgain) {
    const std::string large(operations::EntryWriter::kLargestBehind + 1, 'c');
    std::string archive =
        files.Write("pics.fx", FixtureArchive({{"sub\\a.txt", "a"}, {"sub\\b.txt", "b"}, {"sub\\c.bin", large}}));
    Open(archive);
    operations::ArchiveSource source;
    source.plugin = core::SelectForFile(context->Catalogue(), archive.c_str(), 0);
    source.path = archive;
    operations::FailureList failures;
    operations::EntryWriter writer(source, failures);
    core::EntryTableView records(context->EntryTable());
    const std::string base = files.MakeFolder("out") + "\\";
    const std::string expected[] = {"a", "b", large};
    for (size_t i = 0; i < records.Count(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(writer.Extract(records[i], base));
        ASSERT_TRUE(writer.Finish());
        EXPECT_TRUE(ReadFile(base + "sub\\" + std::string(core::FieldText(records[i].filename))) == expected[i]);
        ASSERT_TRUE(core::RemoveFolderTree(base + "sub"));
    }
    EXPECT_TRUE(failures.Empty());
}

class HostilePluginTest : public ExtractionTest {
protected:
    // Replaces the base SetUp instead of calling it as well; otherwise Start would run twice and
    // both plug-ins would lie in the folder.
    void SetUp() override { Start("fx_archive_faulty.spi"); }
};

TEST_F(HostilePluginTest, EscapingNamesShortBlocksAndFailuresAreListedAndNothingLeavesTheFolder) {
    std::string archive = files.Write("bad.fx", FixtureArchive({{"..\\..\\evil1.txt", "x"},
                                                                {"dir\\..\\..\\..\\evil2.txt", "x"},
                                                                {"C:\\evil3.txt", "x"},
                                                                {"con.txt", "x"},
                                                                {"short.txt", "0123456789"},
                                                                {"fail.txt", "x"},
                                                                {"good.txt", "fine"},
                                                                {"big.bin", "large entry"}}));
    files.MakeFolder("out");
    files.MakeFolder("out\\bad");
    std::string old = files.Write("out\\bad\\short.txt", "old contents");
    Open(archive);
    for (unsigned mode : {0x100u, 0x101u}) {
        SCOPED_TRACE(mode);
        const operations::Outcome outcome =
            operations::ExtractSelectedEntries(*context, Entries({0, 1, 2, 3, 4, 5, 6, 7}), mode, progress);
        // The existing file is replaced only by a complete one; the entry
        // too large for memory comes out through the plug-in's own output.
        EXPECT_EQ(Tree(files.Path()), (std::vector<std::string>{"bad.fx", "out\\bad\\big.bin", "out\\bad\\good.txt",
                                                                "out\\bad\\short.txt"}));
        EXPECT_EQ(ReadFile(old), "old contents");
        EXPECT_EQ(ReadFile(files / "out\\bad\\big.bin"), "large entry");
        EXPECT_EQ(outcome.failures, (Names{"..\\..\\evil1.txt", "dir\\..\\..\\..\\evil2.txt", "C:\\evil3.txt",
                                           "con.txt", "short.txt", "fail.txt"}));
    }
}

// Files after the first are written behind, while the next entry is
// fetched: still in the order of the entries (the later of two of the same
// name stays), each failure in its place on the list; a second run over the
// archive changed replaces them whole.
TEST_F(HostilePluginTest, FilesWrittenBehindKeepTheOrderOfTheEntries) {
    files.MakeFolder("out");
    const std::string out = files.MakeFolder("out\\bad");
    files.MakeFolder("out\\bad\\taken");  // no file can be written under that name
    for (const std::string tag : {"old", "new"}) {
        SCOPED_TRACE(tag);
        Open(files.Write("bad.fx", FixtureArchive({{"first.txt", tag + "0"},
                                                   {"same.txt", tag + "1"},
                                                   {"taken", tag + "2"},
                                                   {"fail.txt", tag + "3"},
                                                   {"same.txt", tag + "4"},
                                                   {"sub\\last.txt", tag + "5"}})));
        const operations::Outcome outcome =
            operations::ExtractSelectedEntries(*context, Entries({0, 1, 2, 3, 4, 5}), susie::kOutputMemory, progress);
        EXPECT_EQ(outcome.failures, (Names{"taken", "fail.txt"}));
        EXPECT_TRUE(outcome.stopText.empty());
        EXPECT_EQ(Tree(out), (std::vector<std::string>{"first.txt", "same.txt", "sub\\last.txt"}));
        EXPECT_EQ(ReadFile(out + "\\first.txt"), tag + "0");
        EXPECT_EQ(ReadFile(out + "\\same.txt"), tag + "4");
        EXPECT_EQ(ReadFile(out + "\\sub\\last.txt"), tag + "5");
    }
}

// A plug-in writing to a folder of ours may leave a link in it (here a
// folder seen as one): nothing found through it is taken, nothing through
// it removed.
TEST_F(HostilePluginTest, NothingIsTakenOrRemovedThroughALinkInThePluginsFolder) {
    std::string archive = files.Write("bad.fx", FixtureArchive({{"linked.txt", "through"}, {"good.txt", "fine"}}));
    Open(archive);
    testing_support::ScopedFoldersSeenAsLinks links;
    const operations::Outcome outcome = operations::ExtractSelectedEntries(*context, Entries({0, 1}), 0, progress);
    EXPECT_EQ(ReadFile(files / "out\\bad\\good.txt"), "fine");
    EXPECT_FALSE(FileExists(files / "out\\bad\\linked.txt"));
    EXPECT_EQ(outcome.failures, Names{"linked.txt"});
    ASSERT_FALSE(links.Met().empty());  // met looking for the file, and removing the folder
    EXPECT_EQ(ReadFile(links.Met().back() + "\\linked.txt"), "through");
}

TEST_F(HostilePluginTest, ArchivesOfAFolderListingAreExtractedWholeAndOthersListed) {
    std::string one = files.Write("one.fx", FixtureArchive({{"a.txt", "1"}, {"sub\\", ""}, {"sub\\b.txt", "2"}}));
    std::string two = files.Write("two.fx", FixtureArchive({{"..\\c.txt", "3"}, {"d.txt", "4"}}));
    std::string text = files.Write("notes.txt", "no archive");
    context->SetCurrentPath(files.Path().c_str());
    const operations::Outcome outcome =
        operations::ExtractSelectedFiles(*context, Files({one, text, two}), progress);
    EXPECT_EQ(Tree(files / "out"), (std::vector<std::string>{"one\\a.txt", "one\\sub\\b.txt", "two\\d.txt"}));
    EXPECT_EQ(outcome.failures, (Names{"notes.txt", "two.fx: ..\\c.txt"}));
    EXPECT_EQ(progress.items.front(), one);
}

}  // namespace
