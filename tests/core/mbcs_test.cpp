// The program's code page 932 text and path helpers, where a double-byte
// character's trail byte may be 0x5C: 表 = 95 5C, ソ = 83 5C, 能 = 94 5C.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "mbcs.h"
#include "test_support.h"

namespace {

// Both functions must keep the longest start of the text that fits in the limit and ends between
// two characters. One gives its length, the other the text itself.
TEST(CharBoundary, CutsNeverSplitADoubleByteCharacter) {
    struct Case {
        std::string_view text;
        // A limit in bytes, not in characters.
        size_t most;
        std::string_view cut;
    };
    // The last row holds two bytes 5C: the first is the trail byte of 95 and stays, the second is
    // a real backslash and falls past the limit of 2.
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"a表", 2, "a"},  // 表 would end past the limit
        {"a表", 3, "a表"},
        {"表示", 3, "表"},
        {"ab\x95", 3, "ab\x95"},  // a lead byte at the very end stands alone
        {"\x95\x5C\x5C", 2, "\x95\x5C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::CharBoundaryLength(c.text, c.most), c.cut.size()) << c.text << " " << c.most;
        EXPECT_EQ(core::CutAtCharBoundary(c.text, c.most), c.cut) << c.text << " " << c.most;
    }
}

// Every helper runs on every path, so one row shows how they differ on the same text.
TEST(PathHelpers, SeparatorsAndElementsStepOverTrailBytes) {
    struct Case {
        std::string path;
        std::string withSeparator;  // AddPathSeparator
        std::string cut;            // CutLastPathElement, or "-" for none
        std::string noExtension;    // RemoveExtension
        std::string png;            // ReplaceExtension(png)
        std::string namePart;       // GetFileNamePart
    };
    // C:\表 is 43 3A 5C 95 5C. Only the third byte separates, so a separator is still added at the
    // end and the cut leaves C:. A slash at the end is enough for AddPathSeparator, but
    // GetFileNamePart splits at backslashes alone and gives "out/". A dot in a folder name, as in
    // a.b\name, starts no extension.
    const Case cases[] = {
        {"C:\\a\\b.zip", "C:\\a\\b.zip\\", "C:\\a", "C:\\a\\b", "C:\\a\\b.png", "b.zip"},
        {"C:\\b.zip", "C:\\b.zip\\", "C:", "C:\\b", "C:\\b.png", "b.zip"},
        {"C:\\a\\", "C:\\a\\", "C:", "C:\\a\\", "C:\\a\\.png", ""},
        {"C:\\out/", "C:\\out/", "C:", "C:\\out/", "C:\\out/.png", "out/"},
        {"name", "name\\", "-", "name", "name.png", "name"},
        {"a.b\\name", "a.b\\name\\", "a.b", "a.b\\name", "a.b\\name.png", "name"},
        {"", "", "-", "", ".png", ""},
        // Names that end in a trail byte 0x5C: no separator is added, none cut.
        {"C:\\表", "C:\\表\\", "C:", "C:\\表", "C:\\表.png", "表"},
        {"表", "表\\", "-", "表", "表.png", "表"},
        {"C:\\ソフト\\能.zip", "C:\\ソフト\\能.zip\\", "C:\\ソフト", "C:\\ソフト\\能", "C:\\ソフト\\能.png", "能.zip"},
        {"D:\\x\\表.tar.gz", "D:\\x\\表.tar.gz\\", "D:\\x", "D:\\x\\表.tar", "D:\\x\\表.tar.png", "表.tar.gz"},
        {"能\\ソ", "能\\ソ\\", "能", "能\\ソ", "能\\ソ.png", "ソ"},
    };
    for (const Case& c : cases) {
        // The helpers edit the string in place, so each one starts from a new copy.
        std::string path = c.path;
        // The result is the new length in bytes, whether or not a separator was added.
        EXPECT_EQ(core::AddPathSeparator(path), c.withSeparator.size()) << c.path;
        EXPECT_EQ(path, c.withSeparator);

        path = c.path;
        bool cut = core::CutLastPathElement(path);
        EXPECT_EQ(cut ? path : "-", c.cut) << c.path;
        // With no separator to cut at, the call returns false and must leave the path as it was.
        if (!cut) { EXPECT_EQ(path, c.path); }

        path = c.path;
        // Only the last extension goes: 表.tar.gz becomes 表.tar.
        core::RemoveExtension(path);
        EXPECT_EQ(path, c.noExtension) << c.path;

        path = c.path;
        // The extension is passed without its dot, and is appended where the path has none.
        core::ReplaceExtension(path, "png");
        EXPECT_EQ(path, c.png) << c.path;

        EXPECT_STREQ(core::GetFileNamePart(c.path.c_str()), c.namePart.c_str()) << c.path;
    }
}

TEST(PathHelpers, CreateFolderTreeMakesMissingParentsAndAcceptsWhatExists) {
    testing_support::TempFolder temp;
    // 表 stands in the middle, so a walk that split at its trail byte would make a folder of the
    // wrong name.
    std::string deep = temp / "x\\表\\y\\z";
    EXPECT_TRUE(core::CreateFolderTree(deep, true));
    EXPECT_NE(GetFileAttributesA((temp / "x\\表").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(deep.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(core::CreateFolderTree(deep, true));
    // The folder exists by now. The second argument decides whether that counts as success.
    EXPECT_FALSE(core::CreateFolderTree(deep, false));
    EXPECT_TRUE(core::CreateFolderTree(temp / "with\\separator\\", true));

    // A file where a parent should be cannot become a folder.
    temp.Write("file", "x");
    EXPECT_FALSE(core::CreateFolderTree(temp / "file\\sub", true));
}

TEST(PathHelpers, JoinAcceptsOnlyPlainElementsThatStayInTheFolder) {
    testing_support::TempFolder temp;
    const std::string base = temp.Path() + "\\";
    struct Case {
        std::string path;
        std::string name;
        core::JoinResult result;
        std::string joined;  // below base, when joined
    };
    // Slashes become backslashes, and leading or doubled separators vanish. The path may hold
    // several elements but the name only one, so a\b.txt is refused as a name. The last row has
    // 180 + 1 + 150 = 331 bytes even before the base: no element is unsafe, yet the whole is too
    // long.
    const Case cases[] = {
        {"", "a.txt", core::JoinResult::kJoined, "a.txt"},
        {"dir\\sub\\", "a.txt", core::JoinResult::kJoined, "dir\\sub\\a.txt"},
        {"dir/sub/", "a.txt", core::JoinResult::kJoined, "dir\\sub\\a.txt"},
        {"dir", "a.txt", core::JoinResult::kJoined, "dir\\a.txt"},  // a path without its final "\"
        {"\\\\dir\\\\", "a.txt", core::JoinResult::kJoined, "dir\\a.txt"},
        {"表\\", "能.txt", core::JoinResult::kJoined, "表\\能.txt"},
        {"ソ\\表\\", "", core::JoinResult::kJoined, "ソ\\表\\"},
        {"..\\", "evil.txt", core::JoinResult::kUnsafeName, ""},
        {"dir\\..\\..\\", "evil.txt", core::JoinResult::kUnsafeName, ""},
        {"C:\\", "evil.txt", core::JoinResult::kUnsafeName, ""},
        {"", "..", core::JoinResult::kUnsafeName, ""},
        {"", "C:evil.txt", core::JoinResult::kUnsafeName, ""},
        {"", "con.txt", core::JoinResult::kUnsafeName, ""},
        {"", "a\\b.txt", core::JoinResult::kUnsafeName, ""},
        {"", "evil.", core::JoinResult::kUnsafeName, ""},
        {"dir\\", "", core::JoinResult::kJoined, "dir\\"},
        {std::string(180, 'd') + "\\", std::string(150, 'n'), core::JoinResult::kTooLong, ""},
    };
    for (const Case& c : cases) {
        // A refused join must leave the output alone, which this starting value shows.
        std::string out = "unchanged";
        EXPECT_EQ(core::JoinEntryPath(base, c.path, c.name, out), c.result) << c.path << " | " << c.name;
        EXPECT_EQ(out, c.result == core::JoinResult::kJoined ? base + c.joined : "unchanged") << c.path << c.name;
    }
}

TEST(PathHelpers, InsideFolderIsJudgedOnTheNormalisedPath) {
    EXPECT_TRUE(core::IsInsideFolder("C:\\out\\", "C:\\out\\a.txt"));
    // Normalises to C:\out\a.txt, which is still inside.
    EXPECT_TRUE(core::IsInsideFolder("C:\\out", "C:\\out\\sub\\..\\a.txt"));
    EXPECT_TRUE(core::IsInsideFolder("C:\\Out\\表", "c:/OUT/表/a.txt"));  // 表 ends in the byte of "\\"
    // The text begins with the folder, but the path normalises to C:\a.txt.
    EXPECT_FALSE(core::IsInsideFolder("C:\\out\\", "C:\\out\\..\\a.txt"));
    // A shared beginning is not enough: a separator must follow the folder's name.
    EXPECT_FALSE(core::IsInsideFolder("C:\\out", "C:\\outside\\a.txt"));
    // The folder does not count as inside itself.
    EXPECT_FALSE(core::IsInsideFolder("C:\\out\\", "C:\\out\\"));
    EXPECT_FALSE(core::IsInsideFolder("", "a.txt"));
}

TEST(WorkFolderNames, OnlyPlainSingleNamesPass) {
    struct Case {
        std::string_view name;
        bool plain;
    };
    // Device names are refused in any case and with any extension, even with a space before the
    // dot, but com10 and console.log merely begin like one. The name with a NUL inside gives its
    // length, 9, because the view would otherwise end at "nul" and be refused as a device instead.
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
    for (const Case& c : cases) EXPECT_EQ(core::IsPlainFileName(c.name), c.plain) << c.name;
}

}  // namespace
