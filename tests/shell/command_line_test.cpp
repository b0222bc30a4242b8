// The start's command line as the shell and scripts write it, and the block
// in which a second start hands its paths over.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "one_window.h"
#include "test_support.h"

namespace {

using shell::StartRequest;
using Mode = StartRequest::Mode;
using Paths = std::vector<std::wstring>;

using testing_support::Wide;

// Relative arguments are resolved against the current directory, so the test moves into a fresh
// temp folder and builds its expected paths from that. `cd` is declared after `folder` and so is
// destroyed before it.
TEST(CommandLine, PathsAndTheBatchSwitchAsTheShellAndScriptsWriteThem) {
    testing_support::TempFolder folder;
    testing_support::ScopedCurrentDirectory cd(folder.Path());
    const std::wstring here = Wide(folder.Path());
    const struct {
        const wchar_t* line;
        Mode mode;
        Paths paths;
        // Filled only for kBatch, where the first path after the switch becomes the output folder
        // and the rest are inputs. With fewer than two paths the mode is kBatchUsage, and both
        // paths and output stay empty.
        std::wstring output;
    } cases[] = {
        {L"\"C:\\prog\\tarnwick.exe\"", Mode::kOpen, {}, L""},
        {L"tarnwick.exe \"C:\\a b\\x.zip\" C:\\y.zip", Mode::kOpen, {L"C:\\a b\\x.zip", L"C:\\y.zip"}, L""},
        // Quoted, a drive's root ends in a backslash before the quote,
        // which the rules read as an escaped quote.
        {L"tarnwick.exe \"D:\\\"", Mode::kOpen, {L"D:\\"}, L""},
        {L"tarnwick.exe C:\\a\\..\\b\\.\\x.zip", Mode::kOpen, {L"C:\\b\\x.zip"}, L""},
        {L"tarnwick.exe x.zip \"\" sub\\y", Mode::kOpen, {here + L"\\x.zip", here + L"\\sub\\y"}, L""},
        {L"tarnwick.exe /batch \"C:\\out put\" C:\\in \"E:\\\"", Mode::kBatch, {L"C:\\in", L"E:\\"}, L"C:\\out put"},
        {L"tarnwick.exe /BATCH out in", Mode::kBatch, {here + L"\\in"}, here + L"\\out"},
        {L"tarnwick.exe /batch C:\\out", Mode::kBatchUsage, {}, L""},
        {L"tarnwick.exe /batch", Mode::kBatchUsage, {}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
        const StartRequest request = shell::ReadCommandLine(c.line);
        EXPECT_EQ(request.mode, c.mode);
        EXPECT_EQ(request.paths, c.paths);
        EXPECT_EQ(request.outputFolder, c.output);
    }
}

TEST(CommandLine, NamesTheCodePageCannotHoldAreReachedByTheirShortNames) {
    // The expected bytes below hold only in code page 932, so under another one the test stops
    // here.
    ASSERT_EQ(GetACP(), 932u);
    std::string path, shown;
    // 表 ends in the byte of a backslash in code page 932.
    ASSERT_TRUE(shell::ToProgramPath(L"C:\\テスト 表\\表.zip", path, &shown));
    // The tail holds three 0x5C bytes in a row of five, 95 5C 5C 95 5C, and only the middle one is
    // a separator. Code that searches bytewise for a backslash would cut 表 in half.
    EXPECT_EQ(path, "C:\\\x83\x65\x83\x58\x83\x67 \x95\x5C\\\x95\x5C.zip");
    EXPECT_EQ(shown, path);

    // "é" is not in code page 932, and no best fit ("e") may stand in
    // for it: that would name another file.
    testing_support::TempFolder folder;
    // The file has to exist on disk, because a short name belongs to a real directory entry and
    // cannot be worked out from the long name alone.
    const std::wstring existing = Wide(folder.Path()) + L"\\caf\u00e9 menu.zip";
    HANDLE file = CreateFileW(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    ASSERT_TRUE(shell::ToProgramPath(existing, path, &shown));
    // A question mark is what a lossy conversion leaves behind, and no Windows file name can
    // contain one.
    EXPECT_EQ(path.find('?'), std::string::npos) << path;
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
    // The two results part here: `path` is for opening the file, while `shown` keeps the long name
    // with a question mark for the lost letter and is fit only for display.
    EXPECT_NE(shown.find("caf?"), std::string::npos) << shown;

    // With no file there is no short name to fall back on. The call fails and empties `path`,
    // which still held the previous result, yet `shown` is filled so that a message can name the
    // file.
    EXPECT_FALSE(shell::ToProgramPath(Wide(folder.Path()) + L"\\missing caf\u00e9.zip", path, &shown));
    EXPECT_TRUE(path.empty());
    EXPECT_NE(shown.find("missing caf?.zip"), std::string::npos) << shown;
}

// A block as a second start sends it, then changed one way at a time.
std::vector<BYTE> Block(const Paths& paths) { return shell::EncodeOpenRequest(paths); }

// The result points into `block` without copying, so the vector must outlive it and must not be
// resized while it is in use.
COPYDATASTRUCT Data(std::vector<BYTE>& block, ULONG_PTR tag = shell::kOpenRequestTag) {
    return {tag, static_cast<DWORD>(block.size()), block.data()};
}

TEST(OneWindow, TheHandedOverBlockIsTakenOnlyWhenEveryPartOfItIsAsSent) {
    const Paths sent = {L"C:\\a b\\テスト.zip", L"\\\\server\\share\\x", L"D:\\"};
    std::vector<BYTE> good = Block(sent);
    Paths paths;
    COPYDATASTRUCT data = Data(good);
    ASSERT_TRUE(shell::DecodeOpenRequest(data, paths));
    EXPECT_EQ(paths, sent);
    // A request without paths is valid, so success is told by the return value and not by a
    // non-empty list. `paths` still holds the three from before, which shows that decoding
    // replaces the list.
    std::vector<BYTE> none = Block({});
    data = Data(none);
    EXPECT_TRUE(shell::DecodeOpenRequest(data, paths));
    EXPECT_TRUE(paths.empty());

    // The pointer is good only until the vector reallocates, so each case below fetches it anew
    // and uses it at once.
    auto header = [](std::vector<BYTE>& block) { return reinterpret_cast<shell::OpenRequestHeader*>(block.data()); };
    struct Case {
        const char* what;
        std::vector<BYTE> block;
        // Cases that leave the tag out get the right one, so their refusal must come from the
        // block itself.
        ULONG_PTR tag = shell::kOpenRequestTag;
    };
    std::vector<Case> cases;
    cases.push_back({"another tag", good, 1});
    cases.push_back({"shorter than its header", std::vector<BYTE>(good.begin(), good.begin() + 8)});
    cases.push_back({"a header of another size", good});
    header(cases.back().block)->headerSize = 8;
    cases.push_back({"another code page", good});
    header(cases.back().block)->codePage = 932;
    cases.push_back({"more paths counted than sent", good});
    // `good` carries three paths, so 4 and 2 miss the true count by one on either side.
    header(cases.back().block)->count = 4;
    cases.push_back({"fewer paths counted than sent", good});
    header(cases.back().block)->count = 2;
    cases.push_back({"an odd number of bytes", good});
    cases.back().block.push_back(0);
    cases.push_back({"no terminator at the end", good});
    // Two bytes are one wchar_t, so the size stays even and only the last terminator is lost.
    cases.back().block.resize(good.size() - 2);
    // From here to the control character the blocks come from the encoder itself: their layout is
    // sound, and the decoder has to refuse them for what the path says.
    cases.push_back({"a relative path", Block({L"a.zip"})});
    cases.push_back({"a drive-relative path", Block({L"C:a.zip"})});
    cases.push_back({"a device path", Block({L"\\\\?\\C:\\a.zip"})});
    cases.push_back({"an empty path", Block({L""})});
    cases.push_back({"a control character", Block({L"C:\\a\nb.zip"})});
    // Two bytes over the limit keeps the size even, and the genuine header copied in next keeps
    // the header fields from being the reason for refusal.
    cases.push_back({"larger than any request", std::vector<BYTE>(shell::kLongestOpenRequest + 2, 0)});
    std::memcpy(cases.back().block.data(), good.data(), sizeof(shell::OpenRequestHeader));
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A leftover entry proves that a refused block also clears the list.
        paths = {L"left from before"};
        data = Data(c.block, c.tag);
        EXPECT_FALSE(shell::DecodeOpenRequest(data, paths));
        EXPECT_TRUE(paths.empty());
    }
}

TEST(OneWindow, OnlyAnotherCopyOfThisProgramIsASender) {
    // A message-only window is enough, since just its owning process matters here.
    HWND own = CreateWindowExA(0, "Static", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(own);
    EXPECT_FALSE(shell::IsSentByThisProgram(own));  // this very process
    DestroyWindow(own);
    EXPECT_FALSE(shell::IsSentByThisProgram(own));  // gone
    EXPECT_FALSE(shell::IsSentByThisProgram(nullptr));
    EXPECT_FALSE(shell::IsSentByThisProgram(GetDesktopWindow()));  // another program's
}

}  // namespace
