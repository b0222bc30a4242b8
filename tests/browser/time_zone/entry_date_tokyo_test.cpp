// Run with TZ=Asia/Tokyo in the environment. Under Wine the system's time
// zone then is Tokyo's, while the C runtime reads the same variable in the
// POSIX form it knows ("JST-9") and takes "Asia/Tokyo" for no offset at
// all. The list must show what the system, and with it the plug-ins, call
// local time.
#include <windows.h>

#include <gtest/gtest.h>

#include "entry_text.h"

namespace {

TEST(EntryDateInTokyo, ATimeStampIsShownInTheSystemsLocalTime) {
    TIME_ZONE_INFORMATION zone{};
    ASSERT_NE(GetTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);
    ASSERT_EQ(zone.Bias, -540) << "the system's time zone is not Tokyo's: TZ is not set for this test";

    SYSTEMTIME local;
    ASSERT_TRUE(browser::TimestampToLocalTime(1236204240u, local));  // 2009-03-04 22:04:00 UTC
    char text[32];
    browser::FormatDateTime(text, sizeof text, local);
    EXPECT_STREQ(text, "2009/03/05/ 7:04");
}

}  // namespace
