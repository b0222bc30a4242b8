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
#include "file_tree.h"
#include "fixture_archive.h"
#include "operation_case.h"
#include "plugin_selection.h"
#include "read_only_folder.h"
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

std::vector<std::string> Tree(const std::string& folder) { return testing_support::FilesBelow(folder); }

class ExtractionTest : public OperationCase {
protected:
    // A context whose only archive plug-in is `plugin`.
    void Start(const std::string& plugin) {
        OperationCase::Start({plugin}, testing_support::FixturePath("fx_codec.dll"));
    }
    void SetUp() override { Start("fx_archive.spi"); }

    std::vector<std::string> FailureBoxes() const { return BoxesCaptioned("展開できない"); }
};

class HostilePluginTest : public ExtractionTest {
protected:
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
        boxes.Clear();
        operations::ExtractSelectedEntries(*context, {0, 1, 2, 3, 4, 5, 6, 7}, mode, nullptr, progress);
        // The existing file is replaced only by a complete one; the entry
        // too large for memory comes out through the plug-in's own output.
        EXPECT_EQ(Tree(files.Path()), (std::vector<std::string>{"bad.fx", "out\\bad\\big.bin", "out\\bad\\good.txt",
                                                                "out\\bad\\short.txt"}));
        EXPECT_EQ(ReadFile(old), "old contents");
        EXPECT_EQ(ReadFile(files / "out\\bad\\big.bin"), "large entry");
        ASSERT_EQ(FailureBoxes().size(), 1u);
        EXPECT_EQ(FailureBoxes()[0],
                  "..\\..\\evil1.txt\ndir\\..\\..\\..\\evil2.txt\nC:\\evil3.txt\ncon.txt\nshort.txt\nfail.txt\n");
    }
}

TEST_F(HostilePluginTest, ArchivesOfAFolderListingAreExtractedWholeAndOthersListed) {
    std::string one = files.Write("one.fx", FixtureArchive({{"a.txt", "1"}, {"sub\\", ""}, {"sub\\b.txt", "2"}}));
    std::string two = files.Write("two.fx", FixtureArchive({{"..\\c.txt", "3"}, {"d.txt", "4"}}));
    std::string text = files.Write("notes.txt", "no archive");
    context->SetCurrentPath(files.Path().c_str());
    operations::ExtractSelectedFiles(*context, {one, text, two}, nullptr, progress);
    EXPECT_EQ(Tree(files / "out"), (std::vector<std::string>{"one\\a.txt", "one\\sub\\b.txt", "two\\d.txt"}));
    ASSERT_EQ(FailureBoxes().size(), 1u);
    EXPECT_EQ(FailureBoxes()[0], "notes.txt\ntwo.fx: ..\\c.txt\n");
    EXPECT_EQ(progress.items.front(), one);
}

}  // namespace
