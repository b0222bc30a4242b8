// A folder listing asks the shell once per kind of item, yet every row must
// show the icon and type name that asking the shell about that very item
// gives.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com_ptr.h"
#include "folder_item_icons.h"
#include "list_page_fixture.h"
#include "shell_items.h"

namespace {

class FolderRowLooks : public browser_testing::ListPageTest {
protected:
    // A folder of many kinds: extensions shared by several files and in
    // other letter cases, unregistered ones, none, programs with icons of
    // their own, shortcuts to a folder and to a file, folders plain and
    // system, a hidden file, Japanese names (表 and ソ end in the byte 5C).
    void MakeMixedFolder() {
        for (const char* name : {"a.txt", "表.txt", "B.TXT", "c.Txt", "写真.jpg", "x.png", "y.zip", "z.7z", "ソ.7Z",
                                 "w.foo", "予定表", "no extension", "name.", "empty.exe", "icon.ico", "pointer.cur",
                                 "saver.scr", "アイコン.ico", "site.url", "readme.md"}) {
            files.Write(name, "x");
        }
        files.Write("hidden.txt", "h");
        SetFileAttributesA((files / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
        char windows[MAX_PATH];
        GetWindowsDirectoryA(windows, MAX_PATH);
        // Two programs that carry icons of their own, and one more.
        for (const char* program : {"notepad.exe", "regedit.exe", "winhlp32.exe"}) {
            CopyFileA((std::string(windows) + "\\" + program).c_str(), (files / program).c_str(), FALSE);
        }
        files.MakeFolder("sub");
        files.MakeFolder("フォルダ");
        files.MakeFolder("dressed");
        SetFileAttributesA((files / "dressed").c_str(), FILE_ATTRIBUTE_SYSTEM);
        MakeShortcut(files / "to folder.lnk", files / "sub");
        MakeShortcut(files / "ノート.lnk", files / "a.txt");
    }

    // The folder's absolute identifier list and its shell folder.
    void BindShown(browser::UniqueItemIdList& id, base::ComPtr<IShellFolder>& folder) {
        base::ComPtr<IShellFolder> desktop;
        ASSERT_TRUE(SUCCEEDED(SHGetDesktopFolder(desktop.put())));
        ASSERT_TRUE(browser::BindFolder(desktop.get(), nullptr, files.Path().c_str(), id, folder));
    }
};

// The shell's answer for one item, asked on its own.
browser::ItemLook AskShellAlone(const ITEMIDLIST* folderId, const ITEMIDLIST* item) {
    browser::UniqueItemIdList absolute(ILCombine(folderId, item));
    SHFILEINFOA info = {};
    SHGetFileInfoA(reinterpret_cast<const char*>(absolute.get()), 0, &info, sizeof info,
                   SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_PIDL | SHGFI_SMALLICON);
    return {info.iIcon, info.szTypeName};
}

TEST_F(FolderRowLooks, EveryRowShowsWhatTheShellGivesForThatItem) {
    MakeMixedFolder();
    ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);
    browser::UniqueItemIdList folderId;
    base::ComPtr<IShellFolder> folder;
    BindShown(folderId, folder);

    const int rows = List().GetItemCount();
    ASSERT_GE(rows, 29);
    std::vector<int> programIcons;
    for (int row = 0; row < rows; ++row) {
        const std::string name = List().GetItemText(row, 0);
        const auto* item = reinterpret_cast<const ITEMIDLIST*>(Page().RowItemData(row));
        ASSERT_TRUE(item) << name;
        browser::ItemLook alone = AskShellAlone(folderId.get(), item);
        EXPECT_EQ(Icon(row), alone.icon) << name;
        EXPECT_EQ(List().GetItemText(row, 2), alone.typeName) << name;
        // No dot before the extension of an unregistered kind.
        EXPECT_NE(alone.typeName.substr(0, 1), ".") << name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".exe" && name != "empty.exe")
            programIcons.push_back(alone.icon);
    }
    // Programs do carry their own icons here, so sharing one per extension
    // would have shown the wrong ones.
    ASSERT_EQ(programIcons.size(), 3u);
    EXPECT_TRUE(programIcons[0] != programIcons[1] || programIcons[1] != programIcons[2]);
}

TEST_F(FolderRowLooks, ItemsOfOneKindAskTheShellOnce) {
    for (const char* name : {"a.txt", "b.txt", "表.txt", "c.png", "d.png", "予定表", "no extension"}) files.Write(name, "x");
    files.MakeFolder("one");
    files.MakeFolder("two");
    browser::UniqueItemIdList folderId;
    base::ComPtr<IShellFolder> folder;
    BindShown(folderId, folder);

    browser::FolderItemIcons looks(folderId.get());
    base::ComPtr<IEnumIDList> items;
    ASSERT_EQ(folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, items.put()), S_OK);
    int count = 0;
    for (ITEMIDLIST* next = nullptr; items->Next(1, &next, nullptr) == S_OK; next = nullptr, ++count) {
        browser::UniqueItemIdList item(next);
        WIN32_FIND_DATAW found = {};
        ASSERT_TRUE(SUCCEEDED(SHGetDataFromIDListW(folder.get(), item.get(), SHGDFIL_FINDDATA, &found, sizeof found)));
        looks.Look(item.get(), &found, 0);
    }
    EXPECT_EQ(count, 9);
    // .txt, .png, none, and folders.
    EXPECT_EQ(looks.ShellQueries(), 4);
}

}  // namespace
