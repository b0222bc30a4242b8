// The menu's and the checker's comparisons on fixture plug-ins: a plug-in
// whose two input modes agree matches; one that leaves other bytes after a
// name or reports another CRC with memory input does not, and the first
// difference says where; a failing GetFileInfo gives its code and entry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "archive_comparison.h"
#include "entry_table.h"
#include "fixture_archive.h"
#include "fixture_format.h"
#include "mapped_file.h"
#include "plugin_module.h"
#include "test_support.h"
#include "unique_handle.h"

namespace {

using testing_support::FixtureArchive;
using testing_support::FixtureEntry;

class ArchiveComparisonTest : public ::testing::Test {
protected:
    void Open(const char* plugin, const std::vector<FixtureEntry>& entries) {
        image.Close();
        module = core::PluginModule(testing_support::FixturePath(plugin));
        ASSERT_EQ(module.Load(), susie::kTypeArchive);
        path = folder.Write("test.fx", FixtureArchive(entries, fixture::kTrueCrc));
        HLOCAL received = nullptr;
        ASSERT_EQ(module.GetArchiveInfo(path.c_str(), 0, 0, &received), 0);
        table.reset(received);
        core::EntryTableView view(table.get());
        records.assign(&view[0], &view[0] + view.Count());
        ASSERT_TRUE(image.OpenImage(path.c_str()));
    }
    checks::PluginInput FileInput() const { return {path.c_str(), 0, 0}; }
    checks::PluginInput MemoryInput() const {
        return {image.Data(), static_cast<long>(image.Length()), susie::kInputMemory};
    }

    testing_support::TempFolder folder;
    core::PluginModule module;
    std::string path;
    base::UniqueLocal table;
    std::vector<susie::FileEntryRecord> records;
    core::MappedFile image;
};

// GetFileInfo is asked by the file name, as the interface has it, and by
// the path and file name where that finds nothing or, for a name two
// entries share, another entry: a plug-in that keeps its entries by path
// (as our ZIP plug-in does) and one that looks them up by file name alone
// both match, except where the file name alone cannot tell two entries
// apart.
TEST_F(ArchiveComparisonTest, GetFileInfoIsAskedByFileNameAndByPathWhereThatFails) {
    struct Case {
        const char* plugin;
        std::vector<FixtureEntry> entries;
        std::vector<bool> shared;
        size_t byFileName, byPathAndName;
        std::optional<size_t> differsAt;
    };
    const Case cases[] = {
        {"fx_archive_fileinfo.spi",
         {{"a\\same.txt", "one"}, {"b\\same.txt", "two"}, {"top.txt", "3"}},
         {true, true, false},
         1,
         2,
         {}},
        {"fx_archive_byname.spi",
         {{"docs\\a.txt", "one"}, {"docs\\sub\\b.txt", "two"}, {"top.txt", "3"}},
         {false, false, false},
         3,
         0,
         {}},
        // The second "same.txt" is answered with the first one's record.
        {"fx_archive_byname.spi", {{"a\\same.txt", "one"}, {"b\\SAME.txt", "two"}}, {true, true}, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin + (" " + c.entries[0].name));
        Open(c.plugin, c.entries);
        EXPECT_EQ(checks::SharedFileNames(records.data(), records.size()), c.shared);
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(checks::SharesFileName(records.data(), records.size(), i), c.shared[i]) << i;
        }
        for (const checks::PluginInput& input : {FileInput(), MemoryInput()}) {
            auto info = checks::CompareFileInfo(module, input, records.data(), records.size());
            EXPECT_EQ(info.result, susie::kSuccess) << info.failedEntry;
            EXPECT_EQ(info.byFileName, c.byFileName);
            EXPECT_EQ(info.byPathAndName, c.byPathAndName);
            ASSERT_EQ(info.difference.has_value(), c.differsAt.has_value()) << checks::VerdictText(info, "t", "g");
            if (c.differsAt) {
                EXPECT_EQ(info.difference->index, *c.differsAt);
                EXPECT_EQ(info.difference->field, "position");
            }
        }
    }
}

TEST_F(ArchiveComparisonTest, AgreeingModesMatch) {
    Open("fx_archive_fileinfo.spi", {{"a\\same.txt", "one"}, {"top.txt", "three"}});
    auto archive = checks::CompareArchiveInfo(module, MemoryInput(), records.data(), records.size());
    EXPECT_TRUE(archive.Matches());
    EXPECT_EQ(checks::VerdictText(archive, "table", "memory"), "Match!");
}

TEST_F(ArchiveComparisonTest, MemoryInputThatDiffersIsNamedByRecordAndField) {
    Open("fx_archive_modes_differ.spi", {{"plain.txt", "ok"}, {"sub\\odd.txt", "odd"}, {"crc.bin", "c"}});
    auto archive = checks::CompareArchiveInfo(module, MemoryInput(), records.data(), records.size());
    ASSERT_TRUE(archive.difference);
    // Records count from 0, so #1 is the second entry. "odd.txt" fills bytes 0 to 6 and its NUL is
    // byte 7, which makes +8 the first byte behind the text.
    EXPECT_EQ(checks::VerdictText(archive, "table", "memory"),
              "Not match!\n#1 sub\\odd.txt\nfilename +8 (after NUL)\ntable: 0x00\nmemory: 0x21");

    EXPECT_TRUE(checks::CompareFileInfo(module, FileInput(), records.data(), records.size()).Matches());
    // Comparison stops at the first difference, so the odd entry would hide the CRC. Without it
    // crc.bin moves from index 2 to 1, the index expected below.
    records.erase(records.begin() + 1);  // past the odd one, to the CRC
    auto info = checks::CompareFileInfo(module, MemoryInput(), records.data(), records.size());
    ASSERT_TRUE(info.difference);
    EXPECT_EQ(info.difference->index, 1u);
    EXPECT_EQ(info.difference->field, "crc");
    // The plug-in's CRC for memory input differs in the lowest bit only. Both sides are texts and
    // are turned back into numbers to compare them.
    EXPECT_EQ(std::stoul(info.difference->actual), std::stoul(info.difference->expected) ^ 1);
}

TEST_F(ArchiveComparisonTest, AFailingCallGivesItsCodeAndNoVerdict) {
    Open("fx_archive.spi", {{"x\\a.txt", "a"}});
    auto info = checks::CompareFileInfo(module, FileInput(), records.data(), records.size());
    EXPECT_EQ(info.result, susie::kNotImplemented);
    // The entry is named by its folder and file name joined, as in the table.
    EXPECT_EQ(info.failedEntry, "x\\a.txt");
    EXPECT_FALSE(info.Matches());

    // No table from GetArchiveInfo: its code, or 3 for a success without one.
    const std::string broken = folder.Write("broken.fx", "FXARC");
    // The expected records are still those of the good archive; the call fails before any of them
    // can be compared.
    auto archive = checks::CompareArchiveInfo(module, {broken.c_str(), 0, 0}, records.data(), records.size());
    EXPECT_EQ(archive.result, susie::kUnsupportedFormat);
}

TEST_F(ArchiveComparisonTest, AnEmptyTableMatchesWithoutCalls) {
    Open("fx_archive.spi", {});
    EXPECT_TRUE(checks::CompareArchiveInfo(module, MemoryInput(), records.data(), 0).Matches());
    // fx_archive's GetFileInfo would fail: it is never called.
    EXPECT_TRUE(checks::CompareFileInfo(module, FileInput(), nullptr, 0).Matches());
}

}  // namespace
