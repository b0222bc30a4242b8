// Which names may be joined to the work folder.
#include <gtest/gtest.h>

#include <string_view>

#include "work_folder_names.h"

namespace {

TEST(WorkFolderNames, OnlyPlainSingleNamesPass) {
    struct Case {
        std::string_view name;
        bool plain;
    };
    const Case cases[] = {
        {"readme.txt", true},
        {"表示.txt", true},      // 表 is 95 5C: its trail byte is no separator
        {"\x95\x7C.txt", true},  // nor is a trail byte 7C a "|"
        {"..hidden", true},
        {"com10", true},
        {"console.log", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a\\b.txt", false},
        {"a/b.txt", false},
        {"../evil.txt", false},
        {"\\evil.txt", false},
        {"C:evil.txt", false},
        {"a*b", false},
        {"a?b", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {"tab\there", false},
        {std::string_view("nul\0l.txt", 9), false},
        {"name.", false},
        {"name ", false},
        {"cut\x95", false},  // a lead byte without its trail byte
        {"CON", false},
        {"nul.txt", false},
        {"Lpt1.log", false},
        {"aux .txt", false},
        {"CONIN$", false},
        {"conout$.txt", false},
        {"COM0", false},
        {"lpt0.log", false},
    };
    for (const Case& c : cases) EXPECT_EQ(browser::IsPlainFileName(c.name), c.plain) << c.name;
}

}  // namespace
