// The frame the list page gives the main window: its icons belong to the
// page and go with it, and they, the columns and the rows' icons follow the
// window to a monitor of another DPI. The commands plugged into the page get
// the selection as it stands when they start.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_page_fixture.h"
#include "page_command.h"
#include "resource.h"

namespace {

// What the plugged commands were given, "id: ..." each.
std::vector<std::string> g_given;

// The id is a template argument, so each command gets a function of its own and the recorded text
// tells which one ran.
template <WORD id>
void Record(core::AppContext&, const core::Selection& selection, HWND) {
    // Rows 0 and 2 of an archive give "id archive path #0 #2"; a folder's rows follow as paths
    // instead.
    std::string given = std::to_string(id) + (selection.archiveView ? " archive " : " folder ") + selection.location;
    for (size_t index : selection.indices) given += " #" + std::to_string(index);
    for (const std::string& path : selection.paths) given += " " + path;
    g_given.push_back(given);
}

class ListPage : public browser_testing::ListPageTest {};

// GetIconInfo fails for a handle that has been destroyed, which is how the tests see that an icon
// is gone. On success it hands out copies of the bitmaps, which the caller must delete.
bool IsIcon(HICON icon) {
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return false;
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return true;
}

TEST_F(ListPage, TheMainWindowsIconsAreDestroyedWithThePage) {
    auto big = reinterpret_cast<HICON>(sheet->SendMessage(WM_GETICON, ICON_BIG));
    auto small = reinterpret_cast<HICON>(sheet->SendMessage(WM_GETICON, ICON_SMALL));
    ASSERT_TRUE(IsIcon(big));
    ASSERT_TRUE(IsIcon(small));
    EXPECT_NE(big, small);

    sheet->DestroyWindow();
    Pump();
    // The handles were read beforehand, as there is no window left to ask. The checks come after
    // the sheet, and the page in it, are gone.
    sheet.reset();
    EXPECT_FALSE(IsIcon(big));
    EXPECT_FALSE(IsIcon(small));
}

TEST_F(ListPage, PluggedCommandsGetTheRowsTheyTakeInRowOrderAndOthersNothing) {
    using browser::RowsTaken;
    // The first entry names no RowsTaken and is expected to get the whole selection.
    static const browser::PageCommand commands[] = {
        {ID_FILE_EXTRACT, Record<ID_FILE_EXTRACT>},
        {ID_SPI_GET_PREVIEW, Record<ID_SPI_GET_PREVIEW>, RowsTaken::kFirst},
        {ID_SPI_MEMORY_GET_ARCHIVE_INFO, Record<ID_SPI_MEMORY_GET_ARCHIVE_INFO>, RowsTaken::kNone},
    };
    Page().AddCommands(commands);
    // Clears the record first, so the result shows this command alone. SendMessage returns only
    // when the command has been handled, so no pumping is needed.
    auto run = [&](WORD id) {
        g_given.clear();
        Page().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return g_given;
    };
    using Given = std::vector<std::string>;

    std::string archive = files.Write("three.fxa", FixtureArchive({{"1", ""}, {"2", ""}, {"3", ""}}));
    ASSERT_EQ(Page().OpenArchive(archive.c_str(), 0, nullptr), 0);
    // Row 2 is selected before row 0, so the expected "#0 #2" shows row order and not the order of
    // selection.
    List().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    const std::string extract = std::to_string(ID_FILE_EXTRACT);
    EXPECT_EQ(run(ID_FILE_EXTRACT), Given{extract + " archive " + archive + " #0 #2"});
    EXPECT_EQ(run(ID_SPI_GET_PREVIEW), Given{std::to_string(ID_SPI_GET_PREVIEW) + " archive " + archive + " #0"});
    EXPECT_EQ(run(ID_SPI_MEMORY_GET_ARCHIVE_INFO),
              Given{std::to_string(ID_SPI_MEMORY_GET_ARCHIVE_INFO) + " archive " + archive});
    EXPECT_TRUE(run(ID_FILE_CONVERT).empty());  // in no table

    // A folder's rows by their full paths.
    files.Write("b.txt", "x");
    ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);
    // The archive written above lies in the same folder, so it is now a row beside b.txt.
    SelectOnly(FindRow("b.txt"));
    List().SetItemState(FindRow("three.fxa"), LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(run(ID_FILE_EXTRACT),
              Given{extract + " folder " + files.Path() + " " + (files / "b.txt") + " " + (files / "three.fxa")});
}

int IconWidth(HICON icon) {
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP shape = {};
    // A monochrome icon has no colour bitmap. Its mask is twice as high as the icon but just as
    // wide, so the width is right either way.
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof shape, &shape);
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return shape.bmWidth;
}

TEST_F(ListPage, AMoveToAMonitorOfTwiceTheDpiDoublesTheColumnsAndTakesLargerIcons) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // The first column is 260 wide at 96 DPI; at 120 DPI that is 325.
    ASSERT_EQ(List().GetColumnWidth(0), MulDiv(260, dpi, 96));
    // A width that is not the default shows that the current width is scaled, not set anew: 100
    // must become 200 and later 100 again.
    List().SetColumnWidth(1, 100);  // as the user left it
    // Kept to check below that the replaced icon does not outlive the change.
    auto oldBig = reinterpret_cast<HICON>(sheet->SendMessage(WM_GETICON, ICON_BIG));

    Page().FollowDpi(static_cast<UINT>(dpi * 2));
    EXPECT_EQ(List().GetColumnWidth(0), 2 * MulDiv(260, dpi, 96));
    EXPECT_EQ(List().GetColumnWidth(1), 200);
    EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(sheet->SendMessage(WM_GETICON, ICON_BIG))),
              2 * GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(sheet->SendMessage(WM_GETICON, ICON_SMALL))),
              2 * GetSystemMetrics(SM_CXSMICON));
    EXPECT_FALSE(IsIcon(oldBig)) << "the icons replaced are destroyed";
    // The shell's list of twice the small size is its large one.
    int cx = 0, cy = 0;
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(List().SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL)), &cx, &cy);
    EXPECT_EQ(cx, GetSystemMetrics(SM_CXICON));

    // The way back must restore the widths exactly and bring back the small image list.
    Page().FollowDpi(static_cast<UINT>(dpi));
    EXPECT_EQ(List().GetColumnWidth(0), MulDiv(260, dpi, 96));
    EXPECT_EQ(List().GetColumnWidth(1), 100);
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(List().SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL)), &cx, &cy);
    EXPECT_EQ(cx, GetSystemMetrics(SM_CXSMICON));
}

}  // namespace
