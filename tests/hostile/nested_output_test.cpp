// The output of an archive opened inside another, with "ファイルと同じ場所":
// beside the outermost archive file, the one the user opened, never in the
// work folder where the inner archive's copy lies. For extraction,
// conversion and the test bench's GetFile commands, one and two levels
// down, and on an inner archive gone back to from an archive elsewhere.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "file_tree.h"
#include "list_page_fixture.h"
#include "program_commands.h"
#include "susie_plugin.h"

using browser_testing::ListPageTest;

namespace {

using Names = std::vector<std::string>;

// Each value also indexes kLocationNames, so the two lists must keep the same order and length.
enum Location { kInner, kInnerOfInner, kInnerAfterAnotherArchive };
const char* const kLocationNames[] = {"inner", "inner of inner", "inner after another archive"};

// Indexes kOperationNames in the same way; a new operation needs a name there, a case in Run and a
// place in the test's loop.
enum Operation { kExtract, kConvert, kGetFileToFile, kGetFileMemoryToFile, kGetFileMemoryToMemory };
const char* const kOperationNames[] = {"extract", "convert", "GetFile to file", "GetFile memory to file",
                                       "GetFile memory to memory"};

class NestedOutput : public ListPageTest {
protected:
    // Set in the constructor because gtest runs it before SetUp, so the path is in place when
    // ListPageTest::SetUp starts.
    NestedOutput() { codecLibrary = testing_support::ProgramFolder() + "pixlode.dll"; }

    // A command of the page, as its menus give it.
    void Command(WORD id) { hostile_testing::RunPageCommand(Page(), id); }

    void SetUp() override {
        ListPageTest::SetUp();
        hostile_testing::AddProgramCommands(Page());
        // The convert operation needs the codec; a fatal failure here keeps the test body from
        // running.
        ASSERT_TRUE(Context().Codec());
        // Output beside the source, as BMP, in a folder named after the archive: x.txt of
        // inner.fxa is expected at disk\inner\x.txt, without the "sub" that inner.fxa has inside
        // outer.fxa.
        Context().Settings().OutPathType = 1;
        Context().Settings().OutImageType = 0;
        Context().Settings().createArchiveFolder = true;
        const std::string picture = FixturePicture(4, 3);
        // The two x.txt differ in their text, "deep x" and "inner x", so the content shows which
        // archive a written file came from.
        const std::string deep = FixtureArchive({{"x.txt", "deep x"}, {"pic.fxi", picture}});
        const std::string inner = FixtureArchive({{"x.txt", "inner x"}, {"pic.fxi", picture}, {"deep.fxa", deep}});
        files.MakeFolder("disk");
        files.MakeFolder("elsewhere");
        outer = files.Write("disk\\outer.fxa", FixtureArchive({{"top.txt", "t"}, {"sub\\inner.fxa", inner}}));
        other = files.Write("elsewhere\\other.fxa", FixtureArchive({{"o.txt", "o"}}));
    }

    void OpenRow(const std::string& name) {
        const int row = FindRow(name);
        // Ends this helper only; the caller goes on, and the test's title check then catches the
        // wrong listing.
        ASSERT_GE(row, 0) << name;
        SelectOnly(row);
        Page().OpenSelected();
    }
    void OpenArchive(const std::string& path) { ASSERT_EQ(Page().OpenArchive(path.c_str(), 0, nullptr), 0); }

    // Lists the location; the name of its archive (the folder its output goes to).
    std::string GoTo(Location location) {
        // Starting again from the outermost file makes each run independent of where the one
        // before left the page.
        OpenArchive(outer);
        OpenRow("inner.fxa");
        switch (location) {
        case kInner: break;
        case kInnerOfInner: OpenRow("deep.fxa"); return "deep";
        case kInnerAfterAnotherArchive:
            // Leaves for an archive in another folder and steps back, so that inner.fxa is listed
            // again after the page has been elsewhere.
            OpenArchive(other);
            PressBackspace();
            break;
        }
        return "inner";
    }

    void Run(Operation operation) {
        SelectOnly(FindRow(operation == kConvert ? "pic.fxi" : "x.txt"));
        switch (operation) {
        case kExtract: Command(ID_FILE_EXTRACT); break;
        case kConvert: Command(ID_FILE_CONVERT); break;
        case kGetFileToFile: Command(ID_SPI_FILE_GET_FILE_TO_FILE); break;
        case kGetFileMemoryToFile: Command(ID_SPI_MEMORY_GET_FILE_TO_FILE); break;
        case kGetFileMemoryToMemory:
            Command(ID_SPI_MEMORY_GET_FILE_TO_MEMORY);
            break;
        }
    }

    std::string outer, other;
};

TEST_F(NestedOutput, GoesBesideTheOutermostArchiveFile) {
    for (Location location : {kInner, kInnerOfInner, kInnerAfterAnotherArchive}) {
        for (Operation operation : {kExtract, kConvert, kGetFileToFile, kGetFileMemoryToFile, kGetFileMemoryToMemory}) {
            SCOPED_TRACE(std::string(kLocationNames[location]) + ", " + kOperationNames[operation]);
            // All fifteen combinations share one fixture, so boxes from an earlier one must not
            // count here.
            boxes.Clear();
            const std::string archive = GoTo(location);
            ASSERT_EQ(Title(), "Tarnwick - " + archive + ".fxa (fx_archive.spi)");
            Run(operation);
            EXPECT_TRUE(boxes.Boxes().empty());
            // For kInnerOfInner with kExtract this is deep\x.txt, whose content must be "deep x".
            const std::string written = archive + (operation == kConvert ? "\\pic.bmp" : "\\x.txt");
            EXPECT_EQ(testing_support::FilesBelow(files / "disk"), (Names{written, "outer.fxa"}));
            if (operation != kConvert) {
                EXPECT_EQ(testing_support::ReadFile(files / ("disk\\" + written)), archive + " x");
            }
            EXPECT_EQ(testing_support::FilesBelow(files / "elsewhere"), Names{"other.fxa"});
            for (const std::string& name : testing_support::FilesBelow(Context().WorkFolder())) {
                EXPECT_EQ(name.find(archive + "\\"), std::string::npos) << "written in the work folder: " << name;
            }
            // Without this, the x.txt left by one operation would let the next pass even if it
            // wrote nothing.
            testing_support::RemoveTree(files / ("disk\\" + archive));
        }
    }
}

}  // namespace
