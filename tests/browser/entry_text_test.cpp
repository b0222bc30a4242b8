/*
 * Pins down the exact strings that FormatSize, FormatDateTime and FormatHex write, and the local
 * time that TimestampToLocalTime makes from a number of seconds. The functions are called
 * directly, with no window and no state shared between tests.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "entry_text.h"

namespace {

TEST(EntryText, SizeTexts) {
    struct Case {
        uint32_t low, high;
        const char* text;
    };
    // The digits after the dot count whole units of the next smaller size; they are no decimal
    // fraction. 1572864 bytes are 1 MB and 512 KB, hence 1.512. Below 1 MB a started KB counts as
    // a full one.
    const Case cases[] = {
        {0, 0, "0 KB"},
        {1, 0, "1 KB"},
        {1024, 0, "1 KB"},
        {1025, 0, "2 KB"},
        {1048575, 0, "1024 KB"},
        {1048576, 0, "1.0 MB"},
        {1053696, 0, "1.5 MB"},
        {1572864, 0, "1.512 MB"},
        {1073741823, 0, "1023.1023 MB"},
        {1073741824, 0, "1.0 GB"},
        {705032704, 1, "4.672 GB"},  // 5,000,000,000 bytes
        {0xFFFFFFFF, 0, "3.1023 GB"},
    };
    for (const Case& c : cases) {
        char text[32];
        browser::FormatSize(text, c.low, c.high);
        EXPECT_STREQ(text, c.text) << c.low << " " << c.high;
    }
}

TEST(EntryText, DateHasABlankAfterTheDayAndAnUnpaddedHour) {
    SYSTEMTIME t = {};
    t.wYear = 2009, t.wMonth = 3, t.wDay = 5, t.wHour = 7, t.wMinute = 4;
    char text[64];
    browser::FormatDateTime(text, sizeof text, t);
    EXPECT_STREQ(text, "2009/03/05/ 7:04");
    t.wHour = 23, t.wMinute = 59;
    browser::FormatDateTime(text, sizeof text, t);
    EXPECT_STREQ(text, "2009/03/05/ 23:59");
}

TEST(EntryText, TimestampsAreUnsignedSecondsSince1970) {
    SYSTEMTIME local;
    ASSERT_TRUE(browser::TimestampToLocalTime(2147483648u, local));
    // January 2038 in any time zone, not December 1901.
    EXPECT_EQ(local.wYear, 2038);
    EXPECT_EQ(local.wMonth, 1);
    ASSERT_TRUE(browser::TimestampToLocalTime(0xFFFFFFFFu, local));
    // The largest value falls in early February 2106, so the year holds in any time zone.
    EXPECT_EQ(local.wYear, 2106);
}

TEST(EntryText, HexIsEightUpperCaseDigits) {
    char text[16];
    browser::FormatHex(text, sizeof text, 0xabc);
    EXPECT_STREQ(text, "0x00000ABC");
}

}  // namespace
