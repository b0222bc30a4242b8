// The open command of the real program: the system's open-file dialog with
// the file types of the plug-ins found, started on "All Images", and the
// path typed into it opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_view_remote.h"
#include "message_boxes.h"
#include "open_file_dialog.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "susie_plugin.h"
#include "test_files.h"
#include "unique_handle.h"

namespace {

using E2EOpenDialog = ProgramTest;
using Texts = std::vector<std::string>;

// What a plug-in says of its file types: the descriptions, asked as
// GetPluginInfo(2k + 1) beside the patterns GetPluginInfo(2k), k = 1, 2...,
// until one of the two is missing.
Texts FileTypeDescriptions(const std::string& pluginPath) {
    Texts descriptions;
    base::UniqueModule plugin(LoadLibraryA(pluginPath.c_str()));
    if (!plugin) return descriptions;
    auto info = reinterpret_cast<susie::GetPluginInfoFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(plugin.get(), susie::kExportGetPluginInfo)));
    if (!info) return descriptions;
    for (int k = 2;; k += 2) {
        char pattern[64] = {}, description[64] = {};
        if (info(k, pattern, sizeof pattern) == 0 || info(k + 1, description, sizeof description) == 0) break;
        descriptions.push_back(description);
    }
    return descriptions;
}

TEST_F(E2EOpenDialog, TheDialogOffersThePluginsFileTypesFromAllImagesAndOpensTheTypedPath) {
    const std::string archive = startFolder.Write("chosen.zip", e2e_files::SmallZip());
    ASSERT_TRUE(Start());

    ASSERT_TRUE(main.PostCommand(program::kOpenFileCommand));
    HWND dialog = e2e::WaitForOpenFileDialog(process.Id(), main.Handle());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), main.Handle());
    EXPECT_FALSE(IsWindowEnabled(main.Handle())) << "the dialog is modal";

    // Both fixed entries, then the types of the plug-ins in the order they
    // were found: our ZIP plug-in from the program's folder, the codec
    // library last.
    Texts expected = {"All files", "All Images"};
    for (const char* plugin : {"axzip.spi", "pixlode.dll"}) {
        const Texts types = FileTypeDescriptions(testing_support::ProgramFolder() + plugin);
        EXPECT_FALSE(types.empty()) << plugin;
        expected.insert(expected.end(), types.begin(), types.end());
    }
    HWND types = e2e::FileTypeList(dialog);
    EXPECT_EQ(e2e::ComboBoxItems(types), expected);
    EXPECT_EQ(e2e::ComboBoxSelection(types), 1) << "\"All Images\" is shown first";
    SaveScreenshot("open-dialog", dialog);

    ASSERT_TRUE(e2e::ChooseFile(dialog, archive));
    EXPECT_TRUE(e2e::WaitUntilGone(dialog));
    ASSERT_TRUE(TitleBecomes("Tarnwick - chosen.zip (axzip.spi)"));
    e2e::RemoteListView list(main.Control(program::kList));
    EXPECT_EQ(list.RowCount(), 1);

    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    EXPECT_EQ(e2e::ReadRecentList(e2e::kRecentFilesKey), Texts{archive});
}

}  // namespace
