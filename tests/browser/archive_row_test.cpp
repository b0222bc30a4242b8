// The texts of an archive row's cells, from records whose fields may fill
// their whole width.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive_row.h"
#include "entry_table.h"

namespace {

// Checks the cell texts that FormatArchiveCell makes from records built in memory, without a list
// control. Cell formats one column into a buffer of a chosen size and returns the text up to the
// first zero byte. The buffer starts as question marks, so a cell left unwritten or without its
// zero byte shows up as marks that no expected text contains.
std::string Cell(const susie::FileEntryRecord& record, int column, size_t size = 260) {
    std::string text(size, '?');
    browser::FormatArchiveCell(record, column, text.data(), size);
    return text.c_str();
}

TEST(BrowserArchiveRow, FieldsAreReadWithinTheirWidth) {
    struct Case {
        const char* method;  // copied without its zero byte when 8 long
        const char* shown;
    } cases[] = {{"ABCDEFGH", "ABCDEFGH"}, {"lh5", "lh5"}, {"", ""}};
    for (const Case& c : cases) {
        susie::FileEntryRecord record = {};
        std::memcpy(record.method, c.method, std::strlen(c.method));
        // Neither field has a zero byte, so the width alone must end the text at 200 characters.
        std::memset(record.path, 'p', sizeof record.path);
        std::memset(record.filename, 'f', sizeof record.filename);
        record.crc = 0x41414141;  // right after the name: not part of it
        EXPECT_EQ(Cell(record, browser::kColumnMethod), c.shown);
        EXPECT_EQ(Cell(record, browser::kColumnName), std::string(200, 'f'));
        EXPECT_EQ(Cell(record, browser::kColumnPath), std::string(200, 'p'));
    }
}

TEST(BrowserArchiveRow, NumbersAndTheDateOnlyWhenThereIsATimeStamp) {
    susie::FileEntryRecord record = {};
    std::memcpy(record.method, "-lh5-", 5);
    record.position = 0x1F;
    record.crc = 0xDEADBEEF;
    record.filesize = 1048576;
    // One byte over 1 KB shows as 2 KB, so a started KB counts in full.
    record.compsize = 1025;
    EXPECT_EQ(Cell(record, browser::kColumnDate), "");
    EXPECT_EQ(Cell(record, browser::kColumnSize), "1.0 MB");
    EXPECT_EQ(Cell(record, browser::kColumnPackedSize), "2 KB");
    EXPECT_EQ(Cell(record, browser::kColumnPosition), "0x0000001F");
    EXPECT_EQ(Cell(record, browser::kColumnCrc), "0xDEADBEEF");
    EXPECT_EQ(Cell(record, browser::kColumnType), "");  // the shell's, not the record's

    // One more than a signed 32-bit number holds. The day is not compared, since the moment falls
    // on 18 or 19 January depending on the time zone.
    record.timestamp = 2147483648u;
    EXPECT_EQ(Cell(record, browser::kColumnDate).substr(0, 8), "2038/01/");
}

// A 64-bit plug-in's numbers that the program's record cannot hold.
TEST(BrowserArchiveRow, NumbersPast4GiBSaySo) {
    susie::FileEntryRecord record = {};
    record.position = record.filesize = record.compsize = core::kBeyond32Bits;
    for (int column : {browser::kColumnPosition, browser::kColumnSize, browser::kColumnPackedSize}) {
        EXPECT_EQ(Cell(record, column), core::kBeyond32BitsText) << column;
    }
}

TEST(BrowserArchiveRow, ACellTooSmallForItsTextIsCutBetweenCharacters) {
    susie::FileEntryRecord record = {};
    std::memcpy(record.filename, "表表表", 6);  // 95 5C each
    // Six bytes leave five for text: two characters take four, and the third would lose its second
    // byte, so it is dropped whole. Two bytes leave one, too few for any of these.
    EXPECT_EQ(Cell(record, browser::kColumnName, 6), "表表");
    EXPECT_EQ(Cell(record, browser::kColumnName, 2), "");
    EXPECT_EQ(Cell(record, browser::kColumnCrc, 5), "0x00");
}

}  // namespace
