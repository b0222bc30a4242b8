// The list holds no rows of its own: what it shows, what a typed name finds
// and what the commands read as a row's item data all come from the page,
// in the rows' order.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "com_ptr.h"
#include "fixture_format.h"
#include "list_page_fixture.h"
#include "resource.h"
#include "shell_items.h"

namespace {

class ListRows : public browser_testing::ListPageTest {
protected:
    // The row a typed text finds from row start on, as the list's own
    // search asks it.
    int Find(const char* text, int start, UINT flags = LVFI_PARTIAL | LVFI_WRAP) {
        LVFINDINFOA info = {};
        info.flags = flags | LVFI_STRING;
        info.psz = text;
        return static_cast<int>(List().SendMessage(LVM_FINDITEMA, start, reinterpret_cast<LPARAM>(&info)));
    }
};

TEST_F(ListRows, ATypedNameFindsItsRowInBothModes) {
    const char* const names[] = {"alpha.txt", "Beta.txt", "表.txt", "bravo.png"};
    std::vector<Entry> entries;
    const std::string listed = files.MakeFolder("listed");
    for (const char* name : names) {
        entries.push_back({name, "x"});
        files.Write("listed\\" + std::string(name), "x");
    }
    const std::string archive = files.Write("names.fxa", FixtureArchive(entries));

    for (bool archiveMode : {true, false}) {
        SCOPED_TRACE(archiveMode ? "archive" : "folder");
        ASSERT_EQ(archiveMode ? Page().OpenArchive(archive.c_str(), 0, nullptr) : Page().OpenFolder(listed.c_str()), 0);
        const int beta = FindRow("Beta.txt"), bravo = FindRow("bravo.png"), table = FindRow("表.txt");
        ASSERT_GE(beta, 0);
        ASSERT_GE(bravo, 0);
        ASSERT_GE(table, 0);
        ASSERT_LT(beta, bravo);
        EXPECT_EQ(Find("br", -1), bravo);
        EXPECT_EQ(Find("b", -1), beta);  // letter case ignored
        EXPECT_EQ(Find("BETA.TXT", -1, 0), beta);
        EXPECT_EQ(Find("表", -1), table);
        EXPECT_EQ(Find("be", bravo), beta);  // from the top again
        EXPECT_EQ(Find("be", bravo, LVFI_PARTIAL), -1);
        EXPECT_EQ(Find("zz", -1), -1);
    }
    // Typed, as the user does: the list searches as it goes.
    List().SetFocus();
    List().SendMessage(WM_CHAR, 'b', 1);
    List().SendMessage(WM_CHAR, 'r', 1);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), FindRow("bravo.png"));
}

TEST_F(ListRows, SelectedRowsGiveTheirOwnItemsInRowOrder) {
    // Enumerated in one order, shown in the shell's.
    for (const char* name : {"c.txt", "a.txt", "表.txt", "b.txt"}) files.Write(name, "x");
    files.MakeFolder("z folder");
    ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);
    ASSERT_EQ(List().GetItemCount(), 5);
    SelectOnly(1);
    List().SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);

    base::ComPtr<IShellFolder> desktop, folder;
    ASSERT_TRUE(SUCCEEDED(SHGetDesktopFolder(desktop.put())));
    browser::UniqueItemIdList folderId;
    ASSERT_TRUE(browser::BindFolder(desktop.get(), nullptr, files.Path().c_str(), folderId, folder));
    const std::vector<LPARAM> selected = Page().SelectedItemData();
    ASSERT_EQ(selected.size(), 2u);
    const int rows[] = {1, 3};
    for (size_t i = 0; i < 2; ++i) {
        char name[260];
        ASSERT_TRUE(browser::GetDisplayName(folder.get(), reinterpret_cast<const ITEMIDLIST*>(selected[i]),
                                            SHGDN_INFOLDER, name, sizeof name));
        EXPECT_EQ(name, List().GetItemText(rows[i], 0));
        EXPECT_EQ(selected[i], Page().RowItemData(rows[i]));
    }
    EXPECT_EQ(Page().RowItemData(5), 0);

    // A new listing selects nothing; archive rows give their records'
    // indices.
    std::string archive = files.Write("three.fxa", FixtureArchive({{"1", ""}, {"2", ""}, {"3", ""}}));
    ASSERT_EQ(Page().OpenArchive(archive.c_str(), 0, nullptr), 0);
    EXPECT_TRUE(Page().SelectedItemData().empty());
    Page().SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
    EXPECT_EQ(Page().SelectedItemData(), (std::vector<LPARAM>{0, 1, 2}));
}

TEST_F(ListRows, APlugInWithoutMemoryForTheTableIsReportedAsSuch) {
    plugins.AddFixture("fx_result_archive.spi");
    ASSERT_TRUE(Context().Reload());
    fixture::ResultHeader header = {};
    std::memcpy(header.magic, fixture::kResultMagic, sizeof header.magic);
    header.result = 4;
    std::string path = files.Write("huge.fxr", std::string(reinterpret_cast<const char*>(&header), sizeof header));
    EXPECT_EQ(Page().OpenArchive(path.c_str(), 0, nullptr), 4);
    EXPECT_EQ(List().GetItemCount(), 0);
    header.result = 8;  // any other failure: no table, a read error
    path = files.Write("other.fxr", std::string(reinterpret_cast<const char*>(&header), sizeof header));
    EXPECT_EQ(Page().OpenArchive(path.c_str(), 0, nullptr), 6);
}

}  // namespace
