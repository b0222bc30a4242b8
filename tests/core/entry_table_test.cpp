/*
 * Builds small archives in memory, lets the fixture archive plug-in turn them into entry tables,
 * and checks how core::EntryTableView counts and reads those tables. The bytes pass from
 * FixtureArchive through TableOf into a view over the returned HLOCAL block; each view sits in an
 * inner scope so that it is gone before the test frees the block. The Mbcs tests need no plug-in:
 * they feed literal paths to the helpers that must tell a real backslash from a trail byte of the
 * same value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "entry_table.h"
#include "fixture_format.h"
#include "mbcs.h"
#include "plugin_module.h"
#include "test_support.h"

using testing_support::FixturePath;
using testing_support::TempFolder;

namespace {

// Each name becomes one entry header followed by its three data bytes "abc", which is why
// entry.size is 3. The options travel in the archive header, so a test can ask the plug-in for a
// table without an end record or with unterminated names.
std::string FixtureArchive(uint32_t options, std::initializer_list<const char*> names) {
    fixture::ArchiveHeader header = {};
    std::memcpy(header.magic, fixture::kArchiveMagic, 6);
    header.count = static_cast<uint32_t>(names.size());
    header.options = options;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const char* name : names) {
        fixture::ArchiveEntryHeader entry = {};
        // lstrcpynA cuts an overlong name and still ends it with a NUL, so the header is never
        // overrun.
        lstrcpynA(entry.name, name, sizeof entry.name);
        entry.size = 3;
        bytes += std::string(reinterpret_cast<const char*>(&entry), sizeof entry) + "abc";
    }
    return bytes;
}

// The caller owns the returned block and releases it with LocalFree. The plug-in object ends with
// this call, so the table is read without it. The checks are EXPECT because ASSERT cannot be used
// in a function that returns a value; after a failure the result may be null.
HLOCAL TableOf(const std::string& archiveBytes) {
    core::PluginModule plugin(FixturePath("fx_archive.spi"));
    EXPECT_EQ(plugin.Load(), susie::kTypeArchive);
    HLOCAL table = nullptr;
    EXPECT_EQ(plugin.GetArchiveInfo(archiveBytes.data(), static_cast<long>(archiveBytes.size()), 1, &table), 0);
    return table;
}

TEST(EntryTable, EndsAtTheEndRecord) {
    // 表 and ソ end in 5C, a backslash's byte.
    HLOCAL table = TableOf(FixtureArchive(0, {"docs\\a.txt", "b.txt", "表.txt", "ソ\\表"}));
    {
        core::EntryTableView view(table);
        ASSERT_EQ(view.Count(), 4u);
        EXPECT_EQ(core::FieldText(view[0].path), "docs\\");
        EXPECT_EQ(core::FieldText(view[0].filename), "a.txt");
        EXPECT_EQ(core::FieldText(view[0].method), "FXSTORE");
        EXPECT_EQ(core::FieldText(view[2].path), "");
        EXPECT_EQ(core::FieldText(view[2].filename), "表.txt");
        EXPECT_EQ(core::FieldText(view[3].path), "ソ\\");
        EXPECT_EQ(core::FieldText(view[3].filename), "表");
        EXPECT_EQ(view.At(4), nullptr);
    }
    LocalFree(table);
}

TEST(EntryTable, WithoutEndRecordStopsAtTheEndOfTheBlock) {
    HLOCAL table = TableOf(FixtureArchive(fixture::kOmitEndRecord, {"a", "b", "c"}));
    // Three records fill the block exactly, so only its size can tell the view where to stop.
    ASSERT_EQ(LocalSize(table), 3 * sizeof(susie::FileEntryRecord));
    {
        core::EntryTableView view(table);
        EXPECT_EQ(view.Count(), 3u);
    }
    LocalFree(table);
}

TEST(EntryTable, FieldsWithoutNulAreReadWithinTheField) {
    HLOCAL table = TableOf(FixtureArchive(fixture::kUnterminatedNames, {"x"}));
    {
        core::EntryTableView view(table);
        ASSERT_EQ(view.Count(), 1u);
        EXPECT_EQ(core::FieldText(view[0].path), std::string(200, 'p'));
        EXPECT_EQ(core::FieldText(view[0].filename), std::string(200, 'f'));
    }
    LocalFree(table);
}

TEST(EntryTable, NullTableIsEmpty) {
    core::EntryTableView view(nullptr);
    EXPECT_FALSE(view.IsValid());
    EXPECT_EQ(view.Count(), 0u);
}

TEST(Mbcs, FileNamePartStepsOverDoubleByteCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\a\\b.zip", "b.zip"},
        {"b.zip", "b.zip"},
        {"C:\\a\\", ""},
        {"C:\\表\\x.zip", "x.zip"},
        {"C:\\a\\表.zip", "表.zip"},  // 95 5C: the trail byte is no separator
        {"C:\\a/b.zip", "a/b.zip"},   // "/" is not a separator
        {"", ""},
    };
    for (auto [path, part] : cases) EXPECT_STREQ(core::GetFileNamePart(path), part) << path;
}

TEST(Mbcs, OnlyABackslashOfItsOwnEndsAPath) {
    const std::pair<const char*, bool> cases[] = {
        {"dir\\", true}, {"dir", false}, {"", false}, {"表", false} /* 95 5C */, {"表\\", true}, {"a\\表", false},
    };
    for (auto [path, ends] : cases) EXPECT_EQ(core::EndsWithSeparator(path), ends) << path;
}

// "ab表" is four bytes, 61 62 95 5C. A limit of 3 would leave the lead byte 95 alone, so the cut
// falls back to 2; a limit of 4 keeps everything.
TEST(Mbcs, CutNeverSplitsADoubleByteCharacter) {
    EXPECT_EQ(core::CutAtCharBoundary("abc", 5), "abc");
    EXPECT_EQ(core::CutAtCharBoundary("ab表", 3), "ab");
    EXPECT_EQ(core::CutAtCharBoundary("ab表", 4), "ab表");
}

}  // namespace
