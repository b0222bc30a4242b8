// Entries of no bytes through every operation that fetches an entry: a
// block of size 0 is an empty file. Our ZIP plug-in returns a fixed block
// of no bytes, the fixture archive plug-in a movable one (a discarded
// handle, which never locks); each runs in the plug-in host and in this
// process. Every operation writes the empty entries as empty files, or
// tells what an empty entry is (no picture), never a memory error.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <ostream>
#include <string>
#include <vector>

#include "drag_out.h"
#include "file_tree.h"
#include "list_page_fixture.h"
#include "program_commands.h"
#include "susie_plugin.h"
#include "zip_writer.h"

using browser_testing::ListPageTest;

namespace {

using Names = std::vector<std::string>;

struct Source {
    const char* name;
    const char* file;  // the archive's name
    bool inProcess;
};
const Source kSources[] = {
    {"zip_in_host", "zero.zip", false},
    {"zip_in_process", "zero.zip", true},
    {"fixture_in_host", "zero.fxa", false},
    {"fixture_in_process", "zero.fxa", true},
};
void PrintTo(const Source& source, std::ostream* out) { *out << source.name; }

// Two empty entries (one of them deflated, in the ZIP) and one with bytes.
std::string ArchiveBytes(const std::string& file) {
    if (file == "zero.zip") {
        auto entry = [](const char* name, const char* data, uint16_t method) {
            ziptest::ZipEntry made;
            made.name = name;
            made.data = data;
            made.method = method;
            return made;
        };
        return ziptest::BuildZip({entry("empty.bin", "", ziptest::kStored), entry("a.txt", "abc", ziptest::kStored),
                                  entry("sub/none.txt", "", ziptest::kDeflated)});
    }
    return testing_support::FixtureArchive({{"empty.bin", ""}, {"a.txt", "abc"}, {"sub\\none.txt", ""}});
}

// What the archive's entries become on disk, by name below the output folder.
const Names kWritten = {"zero\\a.txt", "zero\\empty.bin", "zero\\sub\\none.txt"};

enum Operation {
    kExtract, kGetFileToFile, kGetFileMemoryToMemory, kGetFileMemoryToFile, kConvert, kBatchArchive, kBatchFolder,
    kPictureInformation, kSpeed, kPreview
};
const char* const kOperationNames[] = {"extract", "GetFile to file", "GetFile memory to memory",
                                       "GetFile memory to file", "convert", "batch archive", "batch folder",
                                       "picture information", "speed", "preview"};

class EmptyEntries : public ListPageTest, public ::testing::WithParamInterface<Source> {
protected:
    // A command of the page, as its menus give it.
    void Command(WORD id) { hostile_testing::RunPageCommand(Page(), id); }

    void SetUp() override {
        ListPageTest::SetUp();
        hostile_testing::AddProgramCommands(Page());
        inProcess_ = std::make_unique<testing_support::ScopedPluginsInProcess>(GetParam().inProcess);
        // axzip.spi is found in the program's folder; every plug-in is
        // loaded afresh where the case runs it.
        for (core::PluginEntry& entry : Context().Catalogue()) entry.Module().Release();
        Context().Settings().OutPathType = 2;
        Context().Settings().OutImageType = 0;
        archive = files.Write(GetParam().file, ArchiveBytes(GetParam().file));
    }
    void TearDown() override {
        ListPageTest::TearDown();
        inProcess_.reset();
    }

    // The archive listed, the rows of the entries named selected.
    void OpenAndSelect(const Names& names) {
        ASSERT_EQ(Page().OpenArchive(archive.c_str(), 0, nullptr), 0);
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const std::string& name : names) {
            const int row = FindRow(name);
            ASSERT_GE(row, 0) << name;
            List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        }
    }

    // As the command does: all entries selected, or the empty one alone
    // for the commands on one entry.
    void Run(Operation operation) {
        const Names all = {"empty.bin", "a.txt", "none.txt"};
        switch (operation) {
        case kExtract: OpenAndSelect(all), Command(ID_FILE_EXTRACT); break;
        case kGetFileToFile: OpenAndSelect(all), Command(ID_SPI_FILE_GET_FILE_TO_FILE); break;
        case kGetFileMemoryToMemory:
            OpenAndSelect(all), Command(ID_SPI_MEMORY_GET_FILE_TO_MEMORY);
            break;
        case kGetFileMemoryToFile: OpenAndSelect(all), Command(ID_SPI_MEMORY_GET_FILE_TO_FILE); break;
        case kConvert: OpenAndSelect(all), Command(ID_FILE_CONVERT); break;
        case kBatchArchive: hostile_testing::RunBatch(Page(), operations::ConvertArchiveFile, archive); break;
        case kBatchFolder: hostile_testing::RunBatch(Page(), operations::ConvertFolderTree, files.Path()); break;
        case kPictureInformation: OpenAndSelect({"empty.bin"}), Command(ID_SPI_GET_PICTURE_INFO); break;
        case kSpeed: OpenAndSelect({"empty.bin"}), Command(ID_SPI_MEASURE_SPEED); break;
        case kPreview: OpenAndSelect({"empty.bin"}), Command(ID_SPI_GET_PREVIEW); break;
        }
    }

    // The boxes shown, "caption: text" each.
    Names Shown() const {
        Names shown;
        for (const auto& box : boxes.Boxes()) shown.push_back(box.caption + ": " + box.text);
        return shown;
    }

    // The files below folder with their sizes, "name=size".
    static Names Sizes(const std::string& folder, const Names& names) {
        Names sizes;
        for (const std::string& name : names) {
            sizes.push_back(name + "=" + std::to_string(testing_support::ReadFile(folder + "\\" + name).size()));
        }
        return sizes;
    }

    std::string archive;
    testing_support::TempFolder output;

private:
    std::unique_ptr<testing_support::ScopedPluginsInProcess> inProcess_;
};

TEST_P(EmptyEntries, AreWrittenAsEmptyFilesOrToldAsNoPicture) {
    const Names none;
    const struct {
        Operation operation;
        Names files;  // below the output folder
        Names shown;  // boxes, "caption: text"
    } cases[] = {
        {kExtract, kWritten, none},
        {kGetFileToFile, kWritten, none},
        {kGetFileMemoryToMemory, kWritten, none},
        {kGetFileMemoryToFile, kWritten, none},
        // No entry is a picture: nothing to convert, and nothing failed.
        {kConvert, {}, none},
        {kBatchArchive, kWritten, none},
        {kBatchFolder, kWritten, none},
        {kPictureInformation, {}, {"未対応のフォーマット: 画像情報が取得できない"}},
        {kSpeed, {}, {"未対応のフォーマット: 計測に失敗"}},
        {kPreview, {}, {"未対応のフォーマット: empty.bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kOperationNames[c.operation]);
        const std::string out = output / kOperationNames[c.operation];
        Context().Settings().OutPath = out;
        boxes.Clear();
        Run(c.operation);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(testing_support::FilesBelow(out), c.files);
        if (!c.files.empty()) {
            EXPECT_EQ(Sizes(out, c.files), (Names{kWritten[0] + "=3", kWritten[1] + "=0", kWritten[2] + "=0"}));
        }
    }
}

TEST_P(EmptyEntries, AreDraggedOutAsEmptyFiles) {
    OpenAndSelect({"empty.bin", "a.txt", "none.txt"});
    Names dropped;
    for (const auto& [path, bytes] : hostile_testing::DragOutSelected(Page())) {
        dropped.push_back(path.substr(path.rfind('\\') + 1) + "=" + std::to_string(bytes.size()));
    }
    EXPECT_EQ(dropped, (Names{"empty.bin=0", "a.txt=3", "none.txt=0"}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, EmptyEntries, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
