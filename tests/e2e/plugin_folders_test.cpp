// Where the real program takes its plug-ins from: the folder it was started
// in and its own folder (where our ZIP plug-in ships), searched once when
// they are one folder; never a folder the open dialog went to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "current_directory.h"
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
