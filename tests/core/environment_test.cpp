#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

// The program's texts are code page 932; the tests only mean something when
// Wine runs with that ANSI code page and the literals were compiled to it.
TEST(Environment, AnsiCodePageIs932) { EXPECT_EQ(GetACP(), 932u); }

TEST(Environment, LiteralsAreCodePage932) {
    const char* hyou = "表";  // 95 5C: the trail byte is a backslash
    ASSERT_EQ(std::strlen(hyou), 2u);
    EXPECT_EQ(static_cast<unsigned char>(hyou[0]), 0x95);
    EXPECT_EQ(static_cast<unsigned char>(hyou[1]), 0x5C);
}
