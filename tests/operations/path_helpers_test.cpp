// The path helpers on code page 932 paths, where a double-byte character's
// trail byte may be 0x5C: 表 = 95 5C, ソ = 83 5C, 能 = 94 5C.
#include <gtest/gtest.h>

#include <string>

#include "mbcs.h"
#include "path_helpers.h"
#include "test_support.h"

namespace {

using operations::JoinResult;

// Every helper gets a fresh copy of the same path, so one row shows how they all treat it.
TEST(PathHelpers, SeparatorsAndElementsStepOverTrailBytes) {
    struct Case {
        std::string path;
        std::string withSeparator;  // AddPathSeparator
        std::string cut;            // CutLastPathElement, or "-" for none
        std::string noExtension;    // RemoveExtension
        std::string png;            // ReplaceExtension(png)
        std::string namePart;       // GetFileNamePart
    };
    // A final "/" is accepted as an ending by AddPathSeparator, but CutLastPathElement and
    // GetFileNamePart do not split there: "C:\out/" is cut to "C:" and its name part is "out/".
    // Dots in a folder name are no extension, and of "表.tar.gz" just ".gz" goes.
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
        std::string path = c.path;
        // The return value is the new length in bytes, not characters: 表 is 95 5C, so with its
        // separator the result is 3.
        EXPECT_EQ(operations::AddPathSeparator(path), c.withSeparator.size()) << c.path;
        EXPECT_EQ(path, c.withSeparator);

        path = c.path;
        bool cut = operations::CutLastPathElement(path);
        EXPECT_EQ(cut ? path : "-", c.cut) << c.path;
        // A path without a separator reports false and must come back untouched.
        if (!cut) { EXPECT_EQ(path, c.path); }

        path = c.path;
        operations::RemoveExtension(path);
        EXPECT_EQ(path, c.noExtension) << c.path;

        path = c.path;
        operations::ReplaceExtension(path, "png");
        EXPECT_EQ(path, c.png) << c.path;

        EXPECT_STREQ(core::GetFileNamePart(c.path.c_str()), c.namePart.c_str()) << c.path;
    }
}

// The second argument decides about a last folder that is already there: true accepts it, false
// makes it a failure. A separator at the end of the path is allowed.
TEST(PathHelpers, CreateFolderTreeMakesMissingParentsAndAcceptsWhatExists) {
    testing_support::TempFolder temp;
    std::string deep = temp / "x\\表\\y\\z";
    EXPECT_TRUE(operations::CreateFolderTree(deep, true));
    EXPECT_NE(GetFileAttributesA((temp / "x\\表").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(deep.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(operations::CreateFolderTree(deep, true));
    EXPECT_FALSE(operations::CreateFolderTree(deep, false));
    EXPECT_TRUE(operations::CreateFolderTree(temp / "with\\separator\\", true));

    // A file where a parent should be cannot become a folder.
    temp.Write("file", "x");
    EXPECT_FALSE(operations::CreateFolderTree(temp / "file\\sub", true));
}

TEST(PathHelpers, JoinAcceptsOnlyPlainElementsThatStayInTheFolder) {
    testing_support::TempFolder temp;
    // The base carries its final separator, so expected results can be written as base plus the
    // part below it.
    const std::string base = temp.Path() + "\\";
    struct Case {
        std::string path;
        std::string name;
        JoinResult result;
        std::string joined;  // below base, when joined
    };
    // Separators in the path part are normalised: "/" becomes "\", and leading or doubled ones
    // collapse. The name part may hold none. An empty name yields the folder with its separator.
    // Refused are "..", drive prefixes, device names such as con even with an extension, and a
    // final dot, which Windows would drop. In the last row both elements are short enough alone,
    // but 180 + 1 + 150 = 331 characters exceed the 260 of MAX_PATH before the base is even
    // counted.
    const Case cases[] = {
        {"", "a.txt", JoinResult::kJoined, "a.txt"},
        {"dir\\sub\\", "a.txt", JoinResult::kJoined, "dir\\sub\\a.txt"},
        {"dir/sub/", "a.txt", JoinResult::kJoined, "dir\\sub\\a.txt"},
        {"dir", "a.txt", JoinResult::kJoined, "dir\\a.txt"},  // a path without its final "\"
        {"\\\\dir\\\\", "a.txt", JoinResult::kJoined, "dir\\a.txt"},
        {"表\\", "能.txt", JoinResult::kJoined, "表\\能.txt"},
        {"ソ\\表\\", "", JoinResult::kJoined, "ソ\\表\\"},
        {"..\\", "evil.txt", JoinResult::kUnsafeName, ""},
        {"dir\\..\\..\\", "evil.txt", JoinResult::kUnsafeName, ""},
        {"C:\\", "evil.txt", JoinResult::kUnsafeName, ""},
        {"", "..", JoinResult::kUnsafeName, ""},
        {"", "C:evil.txt", JoinResult::kUnsafeName, ""},
        {"", "con.txt", JoinResult::kUnsafeName, ""},
        {"", "a\\b.txt", JoinResult::kUnsafeName, ""},
        {"", "evil.", JoinResult::kUnsafeName, ""},
        {"dir\\", "", JoinResult::kJoined, "dir\\"},
        {std::string(180, 'd') + "\\", std::string(150, 'n'), JoinResult::kTooLong, ""},
    };
    for (const Case& c : cases) {
        // The marker text shows that a refused join leaves the output string as it was.
        std::string out = "unchanged";
        EXPECT_EQ(operations::JoinEntryPath(base, c.path, c.name, out), c.result) << c.path << " | " << c.name;
        EXPECT_EQ(out, c.result == JoinResult::kJoined ? base + c.joined : "unchanged") << c.path << c.name;
    }
}

// Separator style, letter case and ".." are resolved before comparing, so "sub\.." cancels out
// while "out\.." leads outside.
TEST(PathHelpers, InsideFolderIsJudgedOnTheNormalisedPath) {
    EXPECT_TRUE(operations::IsInsideFolder("C:\\out\\", "C:\\out\\a.txt"));
    EXPECT_TRUE(operations::IsInsideFolder("C:\\out", "C:\\out\\sub\\..\\a.txt"));
    EXPECT_TRUE(operations::IsInsideFolder("C:\\Out\\表", "c:/OUT/表/a.txt"));  // 表 ends in the byte of "\\"
    EXPECT_FALSE(operations::IsInsideFolder("C:\\out\\", "C:\\out\\..\\a.txt"));
    // "C:\out" is a textual prefix of "C:\outside", so the match has to end at a separator.
    EXPECT_FALSE(operations::IsInsideFolder("C:\\out", "C:\\outside\\a.txt"));
    // A folder does not count as lying inside itself, and an empty folder name contains nothing.
    EXPECT_FALSE(operations::IsInsideFolder("C:\\out\\", "C:\\out\\"));
    EXPECT_FALSE(operations::IsInsideFolder("", "a.txt"));
}

}  // namespace
