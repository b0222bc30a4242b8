// Where the real program takes its plug-ins from: the folder it was started
// in and its own folder (where our ZIP plug-in ships), searched once when
// they are one folder; never a folder the open dialog went to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "current_directory.h"
#include "fixture_picture.h"
#include "list_view_remote.h"
#include "message_boxes.h"
#include "open_file_dialog.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "test_files.h"

namespace {

using E2EPluginFolders = ProgramTest;
using Names = std::vector<std::string>;

// The file names the plug-in settings dialog lists, in catalogue order.
Names ListedPlugins(DWORD processId, e2e::MainWindow& main) {
    Names items;
    if (!main.SelectPage(program::kSettingsPage) || !e2e::Click(main.Control(program::kPluginSettingsButton)))
        return {"(no dialog)"};
    HWND dialog = e2e::WaitForDialog(processId, main.Handle(), program::kPluginSettingsCaption);
    if (!dialog) return {"(no dialog)"};
    e2e::RemoteListView list(GetDlgItem(dialog, program::kPluginList));
    for (int row = 0; row < list.RowCount(); ++row) items.push_back(list.CellText(row, 0));
    e2e::PressButton(dialog, IDOK);
    e2e::WaitUntilGone(dialog);
    return items;
}

// Started from a shortcut whose working folder is elsewhere, the program
// still opens ZIP archives with the plug-in beside it.
TEST_F(E2EPluginFolders, StartedInAnotherFolderTheProgramFindsItsOwnZipPlugin) {
    startFolder.AddFixture("fx_image.spi");
    const std::string archive = startFolder.Write("note.zip", e2e_files::SmallZip());
    e2e::WriteRecentList(e2e::kRecentFilesKey, 8, {archive});
    ASSERT_TRUE(Start());

    ASSERT_TRUE(main.PostCommand(program::kRecentFileCommand));
    ASSERT_TRUE(TitleBecomes("Tarnwick - note.zip (axzip.spi)"));
    EXPECT_EQ(ListedPlugins(process.Id(), main), (Names{"fx_image.spi", "axzip.spi", "pixlode.dll"}));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// A 64-bit image plug-in beside a 32-bit one: listed with its kind, and its
// picture opens through the 64-bit host (the title names the plug-in).
TEST_F(E2EPluginFolders, A64BitPluginIsListedWithItsKindAndShowsItsPicture) {
    startFolder.AddFixture("fx_archive.spi");
    startFolder.AddFixture("fx_image.sph");
    const std::string picture = startFolder.Write("seen.fx", testing_support::FixturePicture(30, 20));
    e2e::WriteRecentList(e2e::kRecentFilesKey, 8, {picture});
    ASSERT_TRUE(Start());

    ASSERT_TRUE(main.PostCommand(program::kRecentFileCommand));
    std::vector<HWND> views;
    ASSERT_TRUE(e2e::WaitUntil([&] {
        views = e2e::VisibleWindowsOfClass(process.Id(), program::kImageViewClass);
        return views.size() == 1 && e2e::TextOf(views[0]) == "seen.fx (30x20x24 bit, fx_image.sph)";
    })) << (views.empty() ? std::string("no view") : e2e::TextOf(views[0]));
    PostMessageA(views[0], WM_CLOSE, 0, 0);

    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    ASSERT_TRUE(e2e::Click(main.Control(program::kPluginSettingsButton)));
    HWND dialog = e2e::WaitForDialog(process.Id(), main.Handle(), program::kPluginSettingsCaption);
    ASSERT_TRUE(dialog);
    // Its row says its kind.
    e2e::RemoteListView list(GetDlgItem(dialog, program::kPluginList));
    Names rows;
    for (int row = 0; row < list.RowCount(); ++row) rows.push_back(list.CellText(row, 0) + ": " + list.CellText(row, 1));
    EXPECT_EQ(rows, (Names{"fx_archive.spi: 書庫 32 ビット", "fx_image.sph: 画像 64 ビット", "axzip.spi: 書庫 32 ビット",
                           "pixlode.dll: 画像 32 ビット"}));
    SaveScreenshot("plugin-settings-64", dialog);
    e2e::PressButton(dialog, IDOK);
    e2e::WaitUntilGone(dialog);
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2EPluginFolders, StartedInItsOwnFolderItListsThePluginsThereOnce) {
    ASSERT_TRUE(process.Start(ProgramPath(), testing_support::ProgramFolder()));
    HWND window = process.WaitForMainWindow();
    ASSERT_TRUE(window);
    main = e2e::MainWindow(window);
    EXPECT_EQ(ListedPlugins(process.Id(), main), (Names{"axzip.spi", "pixlode.dll"}));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// A file opened from a download folder that holds a plug-in: the dialog
// leaves the current directory where it was, and neither "リロード" nor
// closing the plug-in settings dialog loads the plug-in from there.
TEST_F(E2EPluginFolders, AFileOpenedFromAnotherFolderBringsNoPluginFromThere) {
    testing_support::TempFolder downloads;
    downloads.AddFixture("fx_accept_all.spi");
    downloads.Write("chosen.zip", e2e_files::SmallZip());
    ASSERT_TRUE(Start());

    ASSERT_TRUE(main.PostCommand(program::kOpenFileCommand));
    HWND dialog = e2e::WaitForOpenFileDialog(process.Id(), main.Handle());
    ASSERT_TRUE(dialog);
    // Into the folder first, as a person goes there: the dialog shows it
    // and clears the name typed, then the file is chosen by its name.
    ASSERT_TRUE(e2e::ChooseFile(dialog, downloads.Path()));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::TextOf(e2e::FileNameEdit(dialog)).empty(); }));
    ASSERT_TRUE(e2e::ChooseFile(dialog, "chosen.zip"));
    ASSERT_TRUE(TitleBecomes("Tarnwick - chosen.zip (axzip.spi)"));
    EXPECT_EQ(e2e::CurrentDirectoryOf(process.Handle()), startFolder.Path() + "\\");

    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    ASSERT_TRUE(e2e::Click(main.Control(program::kReloadButton)));
    EXPECT_EQ(ListedPlugins(process.Id(), main), (Names{"axzip.spi", "pixlode.dll"}));
    // The dialog reloaded as it closed.
    EXPECT_EQ(ListedPlugins(process.Id(), main), (Names{"axzip.spi", "pixlode.dll"}));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
