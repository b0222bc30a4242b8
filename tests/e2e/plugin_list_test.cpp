// The plug-in list as a user meets it in "プラグインの設定": every plug-in
// with its check box, kind, state and exports; what the user changes there
// decides which plug-ins are loaded and asked, and is kept over "リロード"
// and restarts; plug-ins whose files are unchanged are known from the
// cache without being loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dropped_files.h"
#include "fixture_format.h"
#include "list_view_remote.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"

namespace {

using Names = std::vector<std::string>;

std::string Picture(const char* magic = fixture::kPictureMagic) {
    fixture::PictureHeader header = {};
    std::memcpy(header.magic, magic, 6);
    header.width = header.height = 1;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + "abc";
}

int Loads(const std::string& log) {
    const std::string text = testing_support::ReadFile(log);
    int loads = 0;
    for (size_t at = text.find("load\n"); at != std::string::npos; at = text.find("load\n", at + 1)) ++loads;
    return loads;
}

class E2EPluginList : public ProgramTest {
protected:
    // Opens "プラグインの設定" from the settings page.
    HWND OpenDialog() {
        if (!main.SelectPage(program::kSettingsPage) || !e2e::Click(main.Control(program::kPluginSettingsButton)))
            return nullptr;
        return e2e::WaitForDialog(process.Id(), main.Handle(), program::kPluginSettingsCaption);
    }
    static int RowOf(const e2e::RemoteListView& list, const std::string& name) {
        for (int row = 0; row < list.RowCount(); ++row) {
            if (list.CellText(row, program::kPluginNameColumn) == name) return row;
        }
        return -1;
    }
    static Names NamesIn(const e2e::RemoteListView& list) {
        Names names;
        for (int row = 0; row < list.RowCount(); ++row) names.push_back(list.CellText(row, program::kPluginNameColumn));
        return names;
    }
    bool CloseDialog(HWND dialog, int button = IDOK) {
        return e2e::PressButton(dialog, button) && e2e::WaitUntilGone(dialog);
    }
    // Drops the file on the list page and waits for a picture's view or a
    // box; the box is answered, the views closed. The box's text, or empty.
    std::string DropAndAnswer(const std::string& path, const std::string& caption = "") {
        e2e::DroppedFiles drop(main.Page(program::kListPage), {path});
        if (!drop.Post()) return "(not dropped)";
        HWND box = nullptr;
        std::vector<HWND> views;
        e2e::WaitUntil([&] {
            views = e2e::VisibleWindowsOfClass(process.Id(), program::kImageViewClass);
            const std::vector<HWND> boxes = e2e::DialogsOf(process.Id(), main.Handle());
            for (HWND dialog : boxes) {
                if (caption.empty() || e2e::TextOf(dialog) == caption) box = dialog;
            }
            return box || !views.empty();
        });
        lastView = views.empty() ? std::string() : e2e::TextOf(views[0]);
        for (HWND view : views) PostMessageA(view, WM_CLOSE, 0, 0);
        for (HWND view : views) e2e::WaitUntilGone(view);
        if (!box) return "";
        const std::string text = e2e::MessageBoxText(box);
        e2e::PressButton(box, IDOK);
        e2e::WaitUntilGone(box);
        return text;
    }
    // The title of the view the last drop opened, or empty.
    std::string lastView;
};

TEST_F(E2EPluginList, TheListShowsEveryPluginWithItsKindStateAndExportsAndTheCodecLast) {
    startFolder.AddFixture("fx_image.spi");
    startFolder.AddFixture("fx_archive.spi");
    startFolder.AddFixture("fx_other_type.spi");
    startFolder.Write("broken.spi", "not a DLL");
    ASSERT_TRUE(Start());
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), main.Handle());
    EXPECT_FALSE(IsWindowEnabled(main.Handle())) << "the dialog is modal";
    e2e::RemoteListView list(GetDlgItem(dialog, program::kPluginList));
    ASSERT_EQ(list.RowCount(), 6);
    // The start folder's plug-ins in the order the folder lists them, our
    // ZIP plug-in from the program's folder, then the codec library.
    EXPECT_EQ(list.CellText(4, program::kPluginNameColumn), "axzip.spi");
    EXPECT_EQ(list.CellText(5, program::kPluginNameColumn), "pixlode.dll");
    struct Case {
        const char* name;
        const char* kind;
        const char* state;
        bool checked;
    };
    const Case cases[] = {
        {"fx_image.spi", "画像 32 ビット", "正常", true},
        {"fx_archive.spi", "書庫 32 ビット", "正常", true},
        {"fx_other_type.spi", "— 32 ビット", "読み込めません", false},
        {"broken.spi", "—", "読み込めません", false},
        {"axzip.spi", "書庫 32 ビット", "正常", true},
        {"pixlode.dll", "画像 32 ビット", "正常", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = RowOf(list, c.name);
        ASSERT_GE(row, 0);
        EXPECT_EQ(list.CellText(row, program::kPluginKindColumn), c.kind);
        EXPECT_EQ(list.CellText(row, program::kPluginStateColumn), c.state);
        EXPECT_EQ(list.IsChecked(row), c.checked);
    }
    // The selected plug-in's state and exports below the list.
    ASSERT_TRUE(list.SelectOnly(RowOf(list, "fx_other_type.spi")));
    EXPECT_EQ(e2e::TextOf(GetDlgItem(dialog, program::kPluginStateField)),
              "画像 (00IN) でも書庫 (00AM) でもありません: \"00XX\"");
    ASSERT_TRUE(list.SelectOnly(RowOf(list, "axzip.spi")));
    const std::string exports = e2e::TextOf(GetDlgItem(dialog, program::kPluginExportsField));
    EXPECT_EQ(exports.rfind("GetPluginInfo IsSupported GetArchiveInfo GetFileInfo GetFile", 0), 0u) << exports;
    SaveScreenshot("plugin-settings", dialog);

    ASSERT_TRUE(CloseDialog(dialog));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// Switched off, a plug-in is not loaded at all: not at the start, not for
// a file, not after "リロード" or the next start. Turned on again, it is.
TEST_F(E2EPluginList, ASwitchedOffPluginIsNeitherLoadedNorAskedAndStaysOffOverReloadAndRestart) {
    const std::string counted = startFolder.AddFixture("fx_accept_all_counted.spi");
    const std::string log = counted + ".log";
    startFolder.AddFixture("fx_image.spi");
    const std::string picture = startFolder.Write("a.fx", Picture());
    ASSERT_TRUE(Start());
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    {
        e2e::RemoteListView list(GetDlgItem(dialog, program::kPluginList));
        const int row = RowOf(list, "fx_accept_all_counted.spi");
        ASSERT_GE(row, 0);
        ASSERT_TRUE(list.IsChecked(row));
        ASSERT_TRUE(list.SetChecked(row, false));
    }
    ASSERT_TRUE(CloseDialog(dialog));
    DeleteFileA(log.c_str());

    EXPECT_EQ(DropAndAnswer(picture), "");
    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    ASSERT_TRUE(e2e::Click(main.Control(program::kReloadButton)));
    EXPECT_EQ(DropAndAnswer(picture), "");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    // Kept by its file name.
    char off[256] = {};
    DWORD size = sizeof off;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Oskel\\Tarnwick\\Plugins", "Off", RRF_RT_REG_MULTI_SZ, nullptr,
                           off, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(off, size), std::string("fx_accept_all_counted.spi\0\0", 27));

    ASSERT_TRUE(Start());
    EXPECT_EQ(DropAndAnswer(picture), "");
    dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    {
        e2e::RemoteListView list(GetDlgItem(dialog, program::kPluginList));
        const int row = RowOf(list, "fx_accept_all_counted.spi");
        ASSERT_GE(row, 0);
        EXPECT_FALSE(list.IsChecked(row));
        EXPECT_FALSE(testing_support::FileExists(log)) << testing_support::ReadFile(log);
        ASSERT_TRUE(list.SetChecked(row, true));
    }
    ASSERT_TRUE(CloseDialog(dialog));
    EXPECT_FALSE(testing_support::FileExists(log)) << "known from the cache";
    EXPECT_EQ(DropAndAnswer(picture), "");
    EXPECT_EQ(Loads(log), 1) << "used for the file";
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// Of two plug-ins that read a file, the one the user moved up opens it,
// also after "リロード" and a restart; an extension list keeps a plug-in to
// files of its extensions.
TEST_F(E2EPluginList, TheOrderAndTheExtensionListsChosenInTheDialogDecideWhichPluginOpensAFile) {
    startFolder.AddFixture("fx_image.spi");
    startFolder.AddFixture("fx_accept_all.spi");
    e2e::WritePluginOrder({"fx_accept_all.spi", "fx_image.spi"});
    const std::string picture = startFolder.Write("a.fx", Picture());
    const std::string byAcceptAll = "a.fx (1x1x24 bit, fx_accept_all.spi)";
    const std::string byImage = "a.fx (1x1x24 bit, fx_image.spi)";
    ASSERT_TRUE(Start());
    EXPECT_EQ(DropAndAnswer(picture), "");
    EXPECT_EQ(lastView, byAcceptAll);

    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    {
        e2e::RemoteListView list(GetDlgItem(dialog, program::kPluginList));
        ASSERT_TRUE(list.SelectOnly(RowOf(list, "fx_image.spi")));
        ASSERT_TRUE(e2e::PressButton(dialog, program::kPluginUpButton));
        EXPECT_TRUE(e2e::WaitUntil([&] { return RowOf(list, "fx_image.spi") == 0; })) << NamesIn(list).front();
    }
    ASSERT_TRUE(CloseDialog(dialog));
    EXPECT_EQ(DropAndAnswer(picture), "");
    EXPECT_EQ(lastView, byImage);
    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    ASSERT_TRUE(e2e::Click(main.Control(program::kReloadButton)));
    EXPECT_EQ(DropAndAnswer(picture), "");
    EXPECT_EQ(lastView, byImage) << "after リロード";
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});

    ASSERT_TRUE(Start());
    EXPECT_EQ(DropAndAnswer(picture), "");
    EXPECT_EQ(lastView, byImage) << "after a restart";
    dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    {
        e2e::RemoteListView list(GetDlgItem(dialog, program::kPluginList));
        ASSERT_TRUE(list.SelectOnly(RowOf(list, "fx_image.spi")));
        ASSERT_TRUE(SetWindowTextA(GetDlgItem(dialog, program::kPluginExtensionsField), "*.other;*.fxi"));
        EXPECT_TRUE(e2e::WaitUntil([&] {
            return list.CellText(RowOf(list, "fx_image.spi"), program::kPluginExtensionsColumn) == "*.other;*.fxi";
        }));
    }
    ASSERT_TRUE(CloseDialog(dialog));
    EXPECT_EQ(DropAndAnswer(picture), "");
    EXPECT_EQ(lastView, byAcceptAll) << "fx_image.spi kept to its extensions";
    const std::string other = startFolder.Write("b.other", Picture());
    EXPECT_EQ(DropAndAnswer(other), "");
    EXPECT_EQ(lastView, "b.other (1x1x24 bit, fx_image.spi)");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// Unchanged, a plug-in is listed from the cache at the next start and
// loaded only when first used; changed, it is asked again.
TEST_F(E2EPluginList, ACachedPluginIsNotLoadedUntilUsedAndAChangedOneIsAskedAfresh) {
    const std::string counted = startFolder.AddFixture("fx_image_counted.spi");
    const std::string log = counted + ".log";
    const std::string picture = startFolder.Write("a.fx", Picture());
    ASSERT_TRUE(Start());
    EXPECT_EQ(Loads(log), 1);
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    EXPECT_TRUE(testing_support::FileExists(e2e::PluginCacheFile()));

    ASSERT_TRUE(Start());
    EXPECT_EQ(Loads(log), 1) << "not loaded at the start";
    EXPECT_EQ(DropAndAnswer(picture), "");
    EXPECT_EQ(Loads(log), 2) << "one load at the first use";
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});

    // The file written again: asked afresh.
    HANDLE file = CreateFileA(counted.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    SetFileTime(file, nullptr, nullptr, &now);
    CloseHandle(file);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Loads(log), 3);
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// After a crash the plug-in shows as failed, unticked; ticked again it is
// used again (and reported again when it crashes again).
TEST_F(E2EPluginList, APluginThatCrashedIsShownAsFailedAndCanBeTurnedOnAgain) {
    startFolder.AddFixture("fx_hostile_av_picture.spi");
    const std::string crash = startFolder.Write("crash.fx", Picture(fixture::kHostileMagic));
    ASSERT_TRUE(Start());
    EXPECT_NE(DropAndAnswer(crash, "プラグインが異常終了しました").find("GetPicture"), std::string::npos);

    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    {
        e2e::RemoteListView list(GetDlgItem(dialog, program::kPluginList));
        const int row = RowOf(list, "fx_hostile_av_picture.spi");
        ASSERT_GE(row, 0);
        EXPECT_EQ(list.CellText(row, program::kPluginStateColumn), "異常終了");
        EXPECT_FALSE(list.IsChecked(row));
        ASSERT_TRUE(list.SelectOnly(row));
        const std::string state = e2e::TextOf(GetDlgItem(dialog, program::kPluginStateField));
        EXPECT_NE(state.find("GetPicture: アクセス違反"), std::string::npos) << state;
        SaveScreenshot("plugin-settings-failed", dialog);
        ASSERT_TRUE(list.SetChecked(row, true));
        EXPECT_EQ(list.CellText(row, program::kPluginStateColumn), "もう一度試す");
    }
    ASSERT_TRUE(CloseDialog(dialog));

    EXPECT_NE(DropAndAnswer(crash, "プラグインが異常終了しました").find("GetPicture"), std::string::npos)
        << "used again";
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
