// The information dialogs' field texts: sizes, positions and CRCs past 2^31
// as the unsigned numbers they are, kilobytes rounded up without wrapping,
// no time for a time stamp of 0, a negative height as its unsigned value.
#include <gtest/gtest.h>

#include <cstring>

#include "info_texts.h"

namespace {

TEST(InfoTexts, SizesAreUnsignedAndKilobytesDoNotWrap) {
    struct Case {
        uint32_t size;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 KB (0 バイト)"},
        {1, "1 KB (1 バイト)"},
        {1024, "1 KB (1024 バイト)"},
        {3000000000u, "2929688 KB (3000000000 バイト)"},
        {4294967295u, "4194304 KB (4294967295 バイト)"},
    };
    for (const Case& c : cases) {
        susie::FileEntryRecord record = {};
        record.filesize = c.size;
        record.compsize = c.size;
        const testbench::FileInfoTexts texts = testbench::FormatFileInfo(record);
        EXPECT_EQ(texts.size, c.text);
        EXPECT_EQ(texts.compressedSize, c.text);
    }
}

TEST(InfoTexts, FileRecordFieldsAsTheyStand) {
    susie::FileEntryRecord record = {};
    std::memcpy(record.method, "DEFLATED", 8);  // all 8 bytes, no NUL
    record.crc = 0xFFFFFFFFu;
    record.position = 0x80000000u;
    std::memset(record.filename, 'f', sizeof record.filename);  // no NUL either
    std::strcpy(record.path, "docs\\");
    const testbench::FileInfoTexts texts = testbench::FormatFileInfo(record);
    EXPECT_EQ(texts.crc, "0xffffffff (4294967295)");
    EXPECT_EQ(texts.position, "0x80000000 (2147483648)");
    EXPECT_EQ(texts.method, "DEFLATED");
    EXPECT_EQ(texts.fileName, std::string(200, 'f'));
    EXPECT_EQ(texts.path, "docs\\");
    EXPECT_EQ(texts.time, "");
    record.timestamp = 1;
    EXPECT_NE(testbench::FormatFileInfo(record).time.find("1970年1月1日、 "), std::string::npos)
        << testbench::FormatFileInfo(record).time;
}

TEST(InfoTexts, PictureRecordFields) {
    susie::PictureInfoRecord record = {};
    record.left = -3;
    record.top = 7;
    record.width = 640;
    record.height = -100;
    record.colorDepth = -1;
    record.x_density = 65535;
    const testbench::PictureInfoTexts texts = testbench::FormatPictureInfo(record);
    EXPECT_EQ(texts.origin, "(-3, 7)");
    EXPECT_EQ(texts.width, "640");
    EXPECT_EQ(texts.height, "4294967196");
    EXPECT_EQ(texts.depth, "-1 bit");
    EXPECT_EQ(texts.xDensity, "65535");
    EXPECT_EQ(texts.yDensity, "0");
}

}  // namespace
