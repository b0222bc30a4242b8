// Where two records first differ: by field in layout order, texts by their
// text, bytes after a text's NUL by offset, numbers unsigned; and tables
// compared over the expected records only.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "record_comparison.h"

namespace {

using checks::CompareTables;
using checks::FirstDifference;
using susie::FileEntryRecord;

FileEntryRecord Record(const char* path, const char* name) {
    FileEntryRecord r = {};
    std::memcpy(r.method, "FXSTORE", 8);
    r.position = 14;
    r.compsize = r.filesize = 100;
    std::strcpy(r.path, path);
    std::strcpy(r.filename, name);
    r.crc = 0x1234;
    return r;
}

struct Case {
    const char* what;
    std::function<void(FileEntryRecord&)> change;
    const char* field;
    const char* expected;
    const char* actual;
    long offset;
};

TEST(RecordComparison, NamesTheFirstDifferingFieldWithBothValues) {
    const Case cases[] = {
        {"a number, unsigned", [](FileEntryRecord& r) { r.filesize = 3000000000u; }, "filesize", "100", "3000000000",
         -1},
        {"the first of two fields in layout order",
         [](FileEntryRecord& r) {
             r.crc = 1;
             r.position = 15;
         },
         "position", "14", "15", -1},
        {"a text", [](FileEntryRecord& r) { std::strcpy(r.filename, "b.txt"); }, "filename", "a.txt", "b.txt", -1},
        {"a byte after the NUL", [](FileEntryRecord& r) { r.filename[7] = '!'; }, "filename", "0x00", "0x21", 7},
        {"a method of all 8 bytes", [](FileEntryRecord& r) { std::memcpy(r.method, "FXSTOREX", 8); }, "method",
         "FXSTORE", "FXSTOREX", -1},
    };
    const FileEntryRecord expected = Record("docs\\", "a.txt");
    for (const Case& c : cases) {
        FileEntryRecord actual = expected;
        c.change(actual);
        auto d = FirstDifference(expected, actual, 3);
        ASSERT_TRUE(d) << c.what;
        EXPECT_EQ(d->index, 3u) << c.what;
        EXPECT_EQ(d->name, "docs\\a.txt") << c.what;
        EXPECT_EQ(d->field, c.field) << c.what;
        EXPECT_EQ(d->expected, c.expected) << c.what;
        EXPECT_EQ(d->actual, c.actual) << c.what;
        EXPECT_EQ(d->offset, c.offset) << c.what;
    }
    EXPECT_FALSE(FirstDifference(expected, expected, 0));
}

TEST(RecordComparison, TablesAreComparedOverTheExpectedRecordsOnly) {
    const std::vector<FileEntryRecord> expected = {Record("", "a"), Record("", "b")};
    // A longer table whose common records agree matches.
    std::vector<FileEntryRecord> longer = {Record("", "a"), Record("", "b"), Record("", "c"), FileEntryRecord{}};
    EXPECT_FALSE(CompareTables(expected.data(), 2, longer.data(), longer.size() * sizeof longer[0]));
    // One that ends early differs at its terminating record...
    std::vector<FileEntryRecord> early = {Record("", "a"), FileEntryRecord{}};
    auto d = CompareTables(expected.data(), 2, early.data(), early.size() * sizeof early[0]);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->index, 1u);
    EXPECT_EQ(d->field, "method");
    // ...and one whose block ends before the record is none.
    d = CompareTables(expected.data(), 2, early.data(), sizeof early[0] + 10);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->field, "record");
    EXPECT_EQ(d->name, "b");
    // An empty expected table matches anything, no table included.
    EXPECT_FALSE(CompareTables(nullptr, 0, nullptr, 0));
}

TEST(RecordComparison, TheDescriptionGivesIndexNameFieldOffsetAndBothSides) {
    FileEntryRecord a = Record("docs\\", "a.txt"), b = a;
    b.filename[9] = 'x';
    auto d = FirstDifference(a, b, 2);
    ASSERT_TRUE(d);
    EXPECT_EQ(checks::DescribeDifference(*d, "table", "memory"),
              "#2 docs\\a.txt\nfilename +9 (after NUL)\ntable: 0x00\nmemory: 0x78");
}

}  // namespace
