// OpenArchive: archives from files and from memory become rows, mode,
// location and title; pictures open in their own views; failures leave the
// page as it was.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "entry_text.h"
#include "fixture_format.h"
#include "image_view_class.h"
#include "list_page_fixture.h"
#include "registry_keys.h"

using testing_support::FileExists;
using testing_support::GetRegistryString;
using testing_support::ReadFile;

namespace {

// The shell's answer for a real file or folder.
struct ShellAnswer {
    int icon;
    std::string typeName;
};
// Only real paths can be asked about: without SHGFI_USEFILEATTRIBUTES the shell looks at the file
// itself. The call's result is not checked; info starts zeroed, so a path the shell cannot find
// would give icon 0 and an empty type name.
ShellAnswer AskShell(const std::string& path) {
    SHFILEINFOA info = {};
    SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_SMALLICON);
    return {info.iIcon, info.szTypeName};
}

// EnumThreadWindows calls this once per window; found carries the address of the caller's vector.
// Returning TRUE keeps the enumeration going, so every view is collected and not just the first.
BOOL CALLBACK CollectImageView(HWND window, LPARAM found) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, kImageViewClassName) == 0) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

class OpenArchive : public browser_testing::ListPageTest {
protected:
    // Views are windows of their own and do not close with a listing, so those a test opened are
    // destroyed here, before the base class takes down the page. ImageViews() returns a finished
    // vector, so destroying windows in the loop cannot disturb the enumeration.
    void TearDown() override {
        for (HWND view : ImageViews()) DestroyWindow(view);
        ListPageTest::TearDown();
    }

    // The image views of this thread.
    static std::vector<HWND> ImageViews() {
        std::vector<HWND> views;
        // Child windows are not enumerated, and neither are those of other threads: a view counts
        // only if it is a top-level or owned window made on the test's thread.
        EnumThreadWindows(GetCurrentThreadId(), &CollectImageView, reinterpret_cast<LPARAM>(&views));
        return views;
    }
    static std::string WindowText(HWND window) {
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        return text;
    }
    std::string WorkFile(const std::string& name) { return std::string(Context().WorkFolder()) + name; }
    // Size 0 with a null pointer makes OpenArchive read from the file at path. The check is EXPECT
    // because gtest's ASSERT macros need a void function, so a failed open is recorded and the
    // test runs on.
    std::string Open(const std::string& name, const std::vector<Entry>& entries, uint32_t options = 0) {
        std::string path = files.Write(name, FixtureArchive(entries, options));
        EXPECT_EQ(Page().OpenArchive(path.c_str(), 0, nullptr), 0) << name;
        return path;
    }
};

TEST_F(OpenArchive, TableThatEndsAtOnceStillOpensTheArchive) {
    std::string path = Open("empty.fxa", {});
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(Page().IsArchiveMode());
    EXPECT_EQ(Title(), "Tarnwick - empty.fxa (fx_archive.spi)");
    EXPECT_EQ(Context().CurrentPath(), path);
    ASSERT_FALSE(Context().RecentFiles().Entries().empty());
    EXPECT_EQ(Context().RecentFiles().Entries().back(), path);
    std::string stored;
    EXPECT_TRUE(GetRegistryString(TW_REG_APP_KEY "\\Recent Document List", "Document1", stored));
    EXPECT_EQ(stored, path);
}

TEST_F(OpenArchive, RowsShowTheRecordsWithTheShellsIconsAndTypes) {
    const uint32_t stamp = 1236236640;  // March 2009
    // The fixture splits each name at its last backslash, so "docs\\" becomes path "docs\\" with
    // an empty file name: a folder entry.
    Open("mixed.fxa", {{"readme.txt", "hello"},
                       {"docs\\", ""},
                       {"a\\b\\", ""},
                       {"pics\\photo.png", std::string(2000, 'x'), stamp}});

    EXPECT_EQ(Column(0), (std::vector<std::string>{"readme.txt", "", "", "photo.png"}));
    // Sizes are rounded up to whole KB: 5 bytes show as 1 KB, 2000 bytes as 2 KB, and only an
    // empty entry shows 0 KB.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"1 KB", "0 KB", "0 KB", "2 KB"}));
    EXPECT_EQ(Column(4), Column(1));
    EXPECT_EQ(Column(5), (std::vector<std::string>{"", "docs\\", "a\\b\\", "pics\\"}));
    EXPECT_EQ(Column(6), std::vector<std::string>(4, "FXSTORE"));
    EXPECT_EQ(List().GetItemText(0, 7), "0x0000000E");  // right after the archive's header
    // The fixture numbers its checksums upwards by record, so a row showing another record's value
    // would be noticed.
    EXPECT_EQ(Column(8), (std::vector<std::string>{"0x1234ABCD", "0x1234ABCE", "0x1234ABCF", "0x1234ABD0"}));
    for (int row = 0; row < 4; ++row) EXPECT_EQ(Page().RowItemData(row), row);

    SYSTEMTIME local;
    ASSERT_TRUE(browser::TimestampToLocalTime(stamp, local));
    char date[32];
    browser::FormatDateTime(date, sizeof date, local);
    // Only the last entry was given a time; a record without one leaves the cell empty instead of
    // showing a date from 1970.
    EXPECT_EQ(Column(3), (std::vector<std::string>{"", "", "", date}));

    // Type names and icon indices differ between systems, so the expected values come from a real
    // file with the same extension instead of literals.
    ShellAnswer text = AskShell(files.Write("real.txt", "x"));
    EXPECT_EQ(List().GetItemText(0, 2), text.typeName);
    EXPECT_EQ(Icon(0), text.icon);
    ShellAnswer folder = AskShell(files.MakeFolder("real folder"));
    EXPECT_EQ(List().GetItemText(1, 2), folder.typeName);
    EXPECT_EQ(Icon(1), folder.icon);
    // Guards the checks above: if the shell gave files and folders the same type name, they could
    // not tell a folder row from a file row.
    EXPECT_NE(folder.typeName, text.typeName);
    // A path of two levels cannot be made in the work folder.
    EXPECT_EQ(List().GetItemText(2, 2), "ファイル");
    EXPECT_EQ(Icon(2), -1);

    // The probes went again.
    EXPECT_FALSE(FileExists(WorkFile("readme.txt")));
    // GetFileAttributesA answers for folders as well as files, so a probe left behind as a folder
    // would be found too.
    EXPECT_EQ(GetFileAttributesA(WorkFile("docs").c_str()), INVALID_FILE_ATTRIBUTES);
}

// 表, ソ and 予 end in 5C, a backslash's byte: such names are listed whole,
// and the shell is asked about them as about any other.
TEST_F(OpenArchive, NamesWhoseTrailByteIsABackslashAreListedWhole) {
    Open("表.fxa", {{"表.txt", "x"}, {"ソ\\", ""}, {"ソ\\予定表.txt", "y"}});
    EXPECT_EQ(Title(), "Tarnwick - 表.fxa (fx_archive.spi)");
    EXPECT_EQ(Column(0), (std::vector<std::string>{"表.txt", "", "予定表.txt"}));
    EXPECT_EQ(Column(5), (std::vector<std::string>{"", "ソ\\", "ソ\\"}));

    ShellAnswer text = AskShell(files.Write("real.txt", "x"));
    EXPECT_EQ(List().GetItemText(0, 2), text.typeName);
    EXPECT_EQ(Icon(0), text.icon);
    EXPECT_EQ(List().GetItemText(1, 2), AskShell(files.MakeFolder("real folder")).typeName);
}

TEST_F(OpenArchive, TablesWithoutEndRecordOrZeroBytesAreReadWithinTheirBlock) {
    // With no end record, only the size of the table's block tells the reader to stop after two
    // rows.
    Open("open-ended.fxa", {{"one.txt", "1"}, {"two.txt", "22"}}, fixture::kOmitEndRecord);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"one.txt", "two.txt"}));

    // Here the plug-in fills the name and path fields to their last byte, with no terminating
    // zero. Each must be cut at its 200 bytes; reading on would run into the neighbouring field.
    Open("unterminated.fxa", {{"x\\y.txt", "1"}}, fixture::kUnterminatedNames | fixture::kOmitEndRecord);
    EXPECT_EQ(Column(0), std::vector<std::string>{std::string(200, 'f')});
    EXPECT_EQ(Column(5), std::vector<std::string>{std::string(200, 'p')});
}

TEST_F(OpenArchive, NestedArchiveFromMemoryIsListedFromItsCopyAndBackspaceReturns) {
    const std::string inner = FixtureArchive({{"inside.txt", "abc"}});
    std::string outer = Open("outer.fxa", {{"sub\\inner.fxa", inner}, {"x.txt", "y"}});
    const size_t recent = Context().RecentFiles().Entries().size();

    ASSERT_EQ(Page().OpenArchive("sub\\inner.fxa", static_cast<uint32_t>(inner.size()), inner.data()), 0);
    EXPECT_EQ(Column(0), std::vector<std::string>{"inside.txt"});
    EXPECT_EQ(Title(), "Tarnwick - inner.fxa (fx_archive.spi)");
    EXPECT_EQ(WorkCopiesNamed("inner.fxa"), std::vector<std::string>{Context().CurrentPath()});
    EXPECT_EQ(ReadFile(Context().CurrentPath()), inner);
    EXPECT_EQ(Context().PreviousPath(), outer);
    EXPECT_EQ(Context().RecentFiles().Entries().size(), recent);

    PressBackspace();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"inner.fxa", "x.txt"}));
    EXPECT_EQ(Context().CurrentPath(), outer);
    EXPECT_EQ(Title(), "Tarnwick - outer.fxa (fx_archive.spi)");
}

// Backspace from the outer archive goes back to the copy: listed as a file,
// but gone when the program ends, so never recorded; nor is a folder of the
// work folder.
TEST_F(OpenArchive, NothingInTheWorkFolderEntersTheRecentLists) {
    const std::string inner = FixtureArchive({{"inside.txt", "abc"}});
    const std::string outer = Open("outer.fxa", {{"sub\\inner.fxa", inner}});
    ASSERT_EQ(Page().OpenArchive("sub\\inner.fxa", static_cast<uint32_t>(inner.size()), inner.data()), 0);
    const std::string copy = Context().CurrentPath();
    PressBackspace();
    PressBackspace();
    ASSERT_EQ(Context().CurrentPath(), copy);
    EXPECT_EQ(Column(0), std::vector<std::string>{"inside.txt"});
    // The same path as the user could type it: other letter case, "/".
    std::string typed = copy;
    CharUpperA(typed.data());
    for (char& c : typed) c = c == '\\' ? '/' : c;
    ASSERT_EQ(Page().OpenArchive(typed.c_str(), 0, nullptr), 0);
    const std::string folder = copy.substr(0, copy.rfind('\\'));
    ASSERT_EQ(Page().OpenFolder(folder.c_str()), 0);

    EXPECT_EQ(Context().RecentFiles().Entries(), std::vector<std::string>{outer});
    EXPECT_TRUE(Context().RecentFolders().Entries().empty());
    std::string newest;
    ASSERT_TRUE(GetRegistryString(TW_REG_APP_KEY "\\Recent Document List", "Document1", newest));
    EXPECT_EQ(newest, outer);
    EXPECT_FALSE(GetRegistryString(TW_REG_APP_KEY "\\Recent Document List", "Document2", newest)) << newest;
}

TEST_F(OpenArchive, NestedArchiveCopyStaysInTheWorkFolder) {
    const std::string inner = FixtureArchive({{"inside.txt", "abc"}});
    struct Case {
        const char* name;
        const char* copy;
    } cases[] = {
        {"..\\..\\up.fxa", "up.fxa"},     {"sub\\..", "nested-archive"},  {"sub\\a/b.fxa", "nested-archive"},
        {"C:x.fxa", "nested-archive"},    {"sub\\con", "nested-archive"}, {"sub\\", "nested-archive"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Page().OpenArchive(c.name, static_cast<uint32_t>(inner.size()), inner.data()), 0) << c.name;
        // Several cases share the fixed name and an earlier copy may still be there, so the
        // current path has to be among the copies, not the only one.
        std::vector<std::string> copies = WorkCopiesNamed(c.copy);
        EXPECT_NE(std::find(copies.begin(), copies.end(), Context().CurrentPath()), copies.end()) << c.name;
        EXPECT_EQ(ReadFile(Context().CurrentPath()), inner) << c.name;
    }
    EXPECT_FALSE(FileExists(files / "up.fxa"));
}

TEST_F(OpenArchive, PictureOpensAViewAndOnlyAFileEntersTheRecentList) {
    Open("list.fxa", {{"a.txt", "1"}});
    const std::string title = Title();
    std::string picture = files.Write("pic.fxi", FixturePicture(3, 2));

    ASSERT_EQ(Page().OpenArchive(picture.c_str(), 0, nullptr), 0);
    std::vector<HWND> views = ImageViews();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(WindowText(views[0]), "pic.fxi (3x2x24 bit, fx_image.spi)");
    EXPECT_TRUE(IsWindowVisible(views[0]));
    EXPECT_EQ(Context().RecentFiles().Entries().back(), picture);
    const size_t recent = Context().RecentFiles().Entries().size();

    const std::string bytes = FixturePicture(4, 5);
    ASSERT_EQ(Page().OpenArchive("pics\\mem.fxi", static_cast<uint32_t>(bytes.size()), bytes.data()), 0);
    views = ImageViews();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_TRUE(WindowText(views[0]) == "mem.fxi (4x5x24 bit, fx_image.spi)" || WindowText(views[1]) == "mem.fxi (4x5x24 bit, fx_image.spi)");
    EXPECT_EQ(Context().RecentFiles().Entries().size(), recent);

    // The list is as it was.
    EXPECT_EQ(Column(0), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(Title(), title);
    EXPECT_TRUE(Page().IsArchiveMode());
}

TEST_F(OpenArchive, FailuresLeaveThePageAsItWas) {
    std::string path = Open("list.fxa", {{"a.txt", "1"}});
    const size_t recent = Context().RecentFiles().Entries().size();
    // Three entries announced, none there: the plug-in gives no table.
    std::string broken = FixtureArchive({});
    broken[6] = 3;
    struct Case {
        const char* name;
        std::string bytes;
        int result;
    } cases[] = {
        {"plain.txt", "no plug-in reads this", 2},
        {"broken.fxa", broken, 6},
        {"broken.fxi", FixturePicture(100, 100, false), 3},
    };
    for (const Case& c : cases) {
        std::string file = files.Write(c.name, c.bytes);
        EXPECT_EQ(Page().OpenArchive(file.c_str(), 0, nullptr), c.result) << c.name;
        EXPECT_EQ(Page().OpenArchive(c.name, static_cast<uint32_t>(c.bytes.size()), c.bytes.data()), c.result)
            << c.name;
        EXPECT_EQ(Column(0), std::vector<std::string>{"a.txt"}) << c.name;
        EXPECT_EQ(Context().CurrentPath(), path) << c.name;
        EXPECT_EQ(Title(), "Tarnwick - list.fxa (fx_archive.spi)") << c.name;
    }
    EXPECT_EQ(Context().RecentFiles().Entries().size(), recent);
    EXPECT_TRUE(ImageViews().empty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
