// The program started as Explorer starts it for a drop on its icon,
// "送る" and "プログラムから開く": with paths on its command line, each shown
// as after a drop. And the batch conversion of the command line, which
// shows no window but its progress dialog and tells scripts by its exit
// code how it went.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_tree.h"
#include "list_view_remote.h"
#include "mbcs.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "test_files.h"
#include "zip_writer.h"

namespace {

using Arguments = std::vector<std::wstring>;

using testing_support::Wide;

class E2ECommandLine : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    void TearDown() override {
        ProgramTest::TearDown();
        CoUninitialize();
    }

    testing_support::TempFolder files;
};

TEST_F(E2ECommandLine, AnArchiveAFolderAShortcutAndAJapaneseNameWithASpaceOpenAsDropped) {
    const std::string zip = files.Write("arc.zip", e2e_files::SmallZip("inside.txt"));
    const std::string spaced = files.Write("テスト 表.zip", e2e_files::SmallZip("表.txt"));
    const std::string folder = files.MakeFolder("フォルダ");
    files.Write("フォルダ\\in folder.txt", "x");
    const std::string second = files.Write("second.zip", e2e_files::SmallZip("other.txt"));
    const std::string shortcut = files / "to the archive.lnk";
    ASSERT_TRUE(testing_support::MakeShortcut(shortcut, zip));
    startFolder.Write("here.zip", e2e_files::SmallZip("relative.txt"));
    const struct {
        const char* what;
        Arguments arguments;
        std::string title;
        std::string firstRow;
    } cases[] = {
        {"an archive", {Wide(zip)}, "Tarnwick - arc.zip (axzip.spi)", "inside.txt"},
        {"a Japanese name with a space", {Wide(spaced)}, "Tarnwick - テスト 表.zip (axzip.spi)", "表.txt"},
        {"a folder", {Wide(folder)}, "Tarnwick - " + folder, "in folder.txt"},  // a folder by its path
        {"a shortcut", {Wide(shortcut)}, "Tarnwick - arc.zip (axzip.spi)", "inside.txt"},
        {"two paths: the first", {Wide(second), Wide(zip)}, "Tarnwick - second.zip (axzip.spi)", "other.txt"},
        {"a path relative to the current folder", {L"here.zip"}, "Tarnwick - here.zip (axzip.spi)", "relative.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartWith(c.arguments));
        EXPECT_TRUE(TitleBecomes(c.title));
        e2e::RemoteListView list(main.Control(program::kList));
        EXPECT_TRUE(e2e::WaitUntil([&] { return list.RowCount() > 0; }));
        EXPECT_EQ(list.CellText(0, 0), c.firstRow);
        EXPECT_TRUE(e2e::DialogsOf(process.Id(), main.Handle()).empty());
        EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    }
}

TEST_F(E2ECommandLine, APictureOpensInAViewAndTheListStaysEmpty) {
    const std::string picture = files.Write("pic.bmp", e2e_files::BmpFile(e2e_files::ColourBars(40, 30)));
    ASSERT_TRUE(StartWith({Wide(picture)}));
    std::vector<HWND> views;
    ASSERT_TRUE(e2e::WaitUntil([&] {
        views = e2e::VisibleWindowsOfClass(process.Id(), program::kImageViewClass);
        return views.size() == 1;
    }));
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::TextOf(views[0]) == "pic.bmp (40x30x24 bit, pixlode.dll)"; }))
        << e2e::TextOf(views[0]);
    EXPECT_EQ(main.Title(), "Tarnwick");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// As for a drop: what no plug-in reads is said with the result's caption.
// A drop names what exists; a command line may not, and is told so.
TEST_F(E2ECommandLine, APathThatCannotBeOpenedIsToldAsForADrop) {
    const std::string text = files.Write("note.txt", "no plug-in reads this");
    const std::string missing = files / "missing.zip";
    const struct {
        std::string path, caption, message;
    } cases[] = {
        {text, "未対応のフォーマット", "ファイルが開けません"},
        {missing, "ファイルが開けません", "見つかりません。\n" + missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(StartWith({Wide(c.path)}));
        HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), c.caption);
        ASSERT_TRUE(box);
        EXPECT_EQ(e2e::MessageBoxText(box), c.message);
        EXPECT_EQ(GetWindow(box, GW_OWNER), main.Handle());
        ASSERT_TRUE(e2e::PressButton(box, IDOK));
        EXPECT_TRUE(e2e::WaitUntilGone(box));
        EXPECT_EQ(main.Title(), "Tarnwick");
        EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    }
}

// A file that receives the program's standard error, read back as text.
class ErrorFile {
public:
    explicit ErrorFile(const std::string& path) : path_(path) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        handle_ = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    }
    ~ErrorFile() { Close(); }
    HANDLE Handle() const { return handle_; }
    // UTF-8, as the program writes it.
    std::string Text() {
        Close();
        return testing_support::ReadFile(path_);
    }

private:
    void Close() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    std::string path_;
    HANDLE handle_;
};

using E2EBatch = E2ECommandLine;

TEST_F(E2EBatch, AFolderTreeIsConvertedWithTheSavedSettingsAndTheExitCodeSaysHowItWent) {
    // PNG output, a folder per archive, sub-folders too.
    e2e::WriteDword(e2e::kConfigKey, "OutImageType", 2);
    e2e::WriteDword(e2e::kConfigKey, "flags", 0x01 | 0x02 | 0x04);
    const std::string bmp = e2e_files::BmpFile(e2e_files::ColourBars(32, 24));
    const std::string in = files.MakeFolder("in");
    files.Write("in\\a.bmp", bmp);
    files.Write("in\\notes.txt", "left alone");
    files.MakeFolder("in\\sub");
    files.Write("in\\sub\\b.zip", ziptest::BuildZip({e2e_files::Stored("c.bmp", bmp)}));
    const std::string out = files / "out";

    auto run = [&](const Arguments& arguments, std::string* errors) -> DWORD {
        ErrorFile error(files / "errors.txt");
        e2e::ProgramProcess batch;
        if (!batch.Start(ProgramPath(), startFolder.Path(), arguments, errors ? error.Handle() : nullptr)) return 99;
        // No main window at any time: the progress dialog alone.
        bool mainWindowSeen = false;
        e2e::WaitUntil([&] {
            mainWindowSeen = mainWindowSeen || e2e::FindMainWindow(batch.Id()) != nullptr;
            return !batch.IsRunning();
        });
        EXPECT_FALSE(mainWindowSeen);
        const std::optional<DWORD> code = batch.WaitForExit();
        if (errors) *errors = error.Text();
        return code.value_or(98);
    };

    std::string errors;
    EXPECT_EQ(run({L"/batch", Wide(out), Wide(in)}, &errors), 0u);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(testing_support::FilesBelow(out), (std::vector<std::string>{"a.png", "sub\\b\\c.png"}));
    // The settings were the run's own: nothing of them is written back.
    EXPECT_FALSE(e2e::ReadString(e2e::kConfigKey, "OutPath").has_value());
    EXPECT_FALSE(e2e::ReadDword(e2e::kConfigKey, "OutPathType").has_value());

    // A picture whose rows are missing: the rest is still converted.
    files.Write("in\\broken.bmp", bmp.substr(0, 60));
    EXPECT_EQ(run({L"/batch", Wide(out), Wide(in)}, &errors), 1u);
    EXPECT_NE(errors.find(core::Utf8("変換できない: broken.bmp")), std::string::npos) << errors;

    EXPECT_EQ(run({L"/batch", Wide(out), Wide(files / "missing")}, &errors), 2u);
    EXPECT_NE(errors.find(core::Utf8("見つかりません。")), std::string::npos) << errors;
    EXPECT_EQ(run({L"/batch", Wide(out)}, &errors), 2u);
    EXPECT_NE(errors.find(core::Utf8("使い方: tarnwick.exe /batch 出力先フォルダ")), std::string::npos) << errors;
}

// Started without a standard error (from a shortcut), the run tells what
// it would write there in boxes, as from the menu.
TEST_F(E2EBatch, WithoutAStandardErrorTheMessagesAreBoxes) {
    ASSERT_TRUE(process.Start(ProgramPath(), startFolder.Path(), {L"/batch", Wide(files / "out"), Wide(files / "gone")}));
    HWND box = e2e::WaitForDialog(process.Id(), nullptr, "一括変換");
    ASSERT_TRUE(box);
    EXPECT_EQ(e2e::MessageBoxText(box), "見つかりません。\n" + (files / "gone"));
    ASSERT_TRUE(e2e::PressButton(box, IDOK));
    EXPECT_EQ(process.WaitForExit(), DWORD{2});
}

}  // namespace
