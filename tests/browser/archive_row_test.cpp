// The texts of an archive row, from records whose fields may fill their
// whole width.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive_row.h"

namespace {

TEST(BrowserArchiveRow, FieldsAreReadWithinTheirWidth) {
    struct Case {
        const char* method;  // copied without its zero byte when 8 long
        const char* shown;
    } cases[] = {{"ABCDEFGH", "ABCDEFGH"}, {"lh5", "lh5"}, {"", ""}};
    for (const Case& c : cases) {
        susie::FileEntryRecord record = {};
        std::memcpy(record.method, c.method, std::strlen(c.method));
        std::memset(record.path, 'p', sizeof record.path);
        std::memset(record.filename, 'f', sizeof record.filename);
        record.crc = 0x41414141;  // right after the name: not part of it
        browser::ArchiveRowTexts texts;
        browser::FormatArchiveRow(record, texts);
        EXPECT_STREQ(texts.method, c.shown);
        EXPECT_EQ(std::string(texts.fileName), std::string(200, 'f'));
        EXPECT_EQ(std::string(texts.path), std::string(200, 'p'));
    }
}

TEST(BrowserArchiveRow, NumbersAndTheDateOnlyWhenThereIsATimeStamp) {
    susie::FileEntryRecord record = {};
    std::memcpy(record.method, "-lh5-", 5);
    record.position = 0x1F;
    record.crc = 0xDEADBEEF;
    record.filesize = 1048576;
    record.compsize = 1025;
    browser::ArchiveRowTexts texts;
    browser::FormatArchiveRow(record, texts);
    EXPECT_STREQ(texts.date, "");
    EXPECT_STREQ(texts.size, "1.0 MB");
    EXPECT_STREQ(texts.packedSize, "2 KB");
    EXPECT_STREQ(texts.position, "0x0000001F");
    EXPECT_STREQ(texts.crc, "0xDEADBEEF");

    record.timestamp = 2147483648u;
    browser::FormatArchiveRow(record, texts);
    EXPECT_EQ(std::string(texts.date).substr(0, 8), "2038/01/");
}

}  // namespace
