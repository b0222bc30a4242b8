/*
 * Drives RecentList through its menu, its command ids and its registry values. Entries holds the
 * paths oldest first, while the menu and the registry number them from the newest, so the tests
 * check both directions. TestMenu supplies a real popup menu with neighbours on both sides, which
 * shows whether the list changes items that are not its own. The registry tests bind no menu and
 * work under a test key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recent_list.h"
#include "test_support.h"

using testing_support::ScopedRegistryKey;

namespace {

constexpr char kKey[] = "Software\\Oskel\\TarnwickRecentTest";

// A submenu as the resource has it: the greyed "Empty" item with the list's
// first command between two other items.
struct TestMenu {
    // The argument is the command id of the list's first entry. It has to suit the kind of list:
    // 57616 goes with kFiles and 32790 with kFolders in these tests.
    TestMenu(UINT first) : menu(CreatePopupMenu()) {
        AppendMenuA(menu, MF_STRING, 100, "before");
        AppendMenuA(menu, MF_STRING | MF_GRAYED, first, "Empty");
        AppendMenuA(menu, MF_STRING, 101, "after");
    }
    ~TestMenu() { DestroyMenu(menu); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[1024] = {};
            // Items are read by position, so the result shows their order as well as their texts.
            // The buffer of 1024 bytes is well above the longest text used here, 516 bytes.
            GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
            texts.push_back(text);
        }
        return texts;
    }
    HMENU menu;
};

TEST(RecentList, KeepsTheNewestFirstUpToItsMaximum) {
    TestMenu menu(57616);
    core::RecentList list(core::RecentList::kFiles);
    list.Bind(menu.menu, 8);
    // Nine paths go into a list of eight, so f1 drops out and f2 becomes the oldest.
    for (int i = 1; i <= 9; ++i) list.AddToList("C:\\f" + std::to_string(i) + ".zip");
    ASSERT_EQ(list.Entries().size(), 8u);
    EXPECT_EQ(list.Entries().front(), "C:\\f2.zip");  // the oldest went

    std::vector<std::string> texts = menu.Texts();
    // Eight entries and the two neighbours; the "Empty" item has given way to the list.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0], "before");
    EXPECT_EQ(texts[1], "&1 C:\\f9.zip");
    EXPECT_EQ(texts[8], "&8 C:\\f2.zip");
    EXPECT_EQ(texts[9], "after");
    std::string path;
    // The id is the first command plus the place in the menu: +1 is the second newest, f8, while
    // +8 lies just past the eighth entry.
    ASSERT_TRUE(list.GetFromList(57616 + 1, path));
    EXPECT_EQ(path, "C:\\f8.zip");
    EXPECT_FALSE(list.GetFromList(57616 + 8, path));

    // Reopening with other letter case moves it to the top, in the new case.
    list.AddToList("c:\\F5.ZIP");
    EXPECT_EQ(list.Entries().size(), 8u);
    EXPECT_EQ(list.Entries().back(), "c:\\F5.ZIP");
    EXPECT_EQ(menu.Texts()[1], "&1 c:\\F5.ZIP");

    // The id of the first command removes the newest entry, and f9 moves back to the top.
    list.RemoveFromList(57616);
    EXPECT_EQ(menu.Texts()[1], "&1 C:\\f9.zip");
}

TEST(RecentList, AnAmpersandOfAPathIsShownAsItIs) {
    TestMenu menu(57616);
    core::RecentList list(core::RecentList::kFiles);
    list.Bind(menu.menu, 8);
    // The menu would take a single "&" for the mark of the next letter.
    const std::string path = "C:\\R&D\\a&b.zip";
    const std::string longest = "C:\\" + std::string(255, '&');  // 259 bytes, all doubled
    list.AddToList(longest);
    list.AddToList(path);
    EXPECT_EQ(menu.Texts()[1], "&1 C:\\R&&D\\a&&b.zip");
    // Each of the 255 ampersands is doubled, giving 510, and nothing is cut off.
    EXPECT_EQ(menu.Texts()[2], "&2 C:\\" + std::string(510, '&'));
    std::string stored;
    ASSERT_TRUE(list.GetFromList(57616, stored));
    // The doubling is for display only; the path handed back for opening is unchanged.
    EXPECT_EQ(stored, path);
}

TEST(RecentList, EmptyListShowsTheResourceText) {
    TestMenu menu(32790);
    core::RecentList list(core::RecentList::kFolders);
    list.Bind(menu.menu, 4);
    list.AddToList("C:\\a");
    // Taking out the only entry must bring back the placeholder in its old place, greyed and with
    // its old id, so that the list can find it again.
    list.RemoveFromList(32790);
    EXPECT_EQ(menu.Texts(), (std::vector<std::string>{"before", "Empty", "after"}));
    MENUITEMINFOA info = {};
    // Windows checks cbSize, so it must be set before the call.
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID;
    GetMenuItemInfoA(menu.menu, 1, TRUE, &info);
    EXPECT_EQ(info.wID, 32790u);
    EXPECT_TRUE(info.fState & MFS_GRAYED);
}

TEST(RecentList, RegistryRoundTripAndCountClamping) {
    ScopedRegistryKey key(kKey);
    {
        core::RecentList list(core::RecentList::kFolders);
        // A null menu is allowed: the list then keeps its entries and maximum without showing
        // them.
        list.Bind(nullptr, 4);
        for (const char* p : {"C:\\a", "C:\\b", "C:\\c"}) list.AddToList(p);
        list.WriteToRegistry(kKey);
    }
    std::string value;
    const std::string sub = std::string(kKey) + "\\RecentFolderList";
    ASSERT_TRUE(testing_support::GetRegistryString(sub, "Document1", value));
    // Document1 is the newest entry, here the last one added.
    EXPECT_EQ(value, "C:\\c");
    DWORD count = 0;
    ASSERT_TRUE(testing_support::GetRegistryDword(sub, "DocumentCount", count));
    // The stored count is the list's maximum of 4, not the three entries it holds.
    EXPECT_EQ(count, 4u);

    core::RecentList back(core::RecentList::kFolders);
    back.Bind(nullptr, 4);
    back.ReadFromRegistry(kKey);
    // Read back, the entries are oldest first again, so a round trip does not reverse them.
    EXPECT_EQ(back.Entries(), (std::vector<std::string>{"C:\\a", "C:\\b", "C:\\c"}));

    // For folders the stored maximum is held within 2 to 9: 1 is raised to 2, 40 is lowered to 9,
    // and 5 stays. The file list below has its own subkey and a higher limit of 16.
    const std::pair<DWORD, int> clamps[] = {{1, 2}, {40, 9}, {5, 5}};
    for (auto [stored, expected] : clamps) {
        testing_support::SetRegistryDword(sub, "DocumentCount", stored);
        back.ReadFromRegistry(kKey);
        EXPECT_EQ(back.Maximum(), expected) << stored;
    }
    core::RecentList files(core::RecentList::kFiles);
    testing_support::SetRegistryDword(std::string(kKey) + "\\Recent Document List", "DocumentCount", 40);
    files.ReadFromRegistry(kKey);
    EXPECT_EQ(files.Maximum(), 16);
}

TEST(RecentList, WritingFewerEntriesDeletesTheOldValues) {
    ScopedRegistryKey key(kKey);
    core::RecentList list(core::RecentList::kFiles);
    list.Bind(nullptr, 8);
    for (const char* p : {"C:\\a", "C:\\b", "C:\\c"}) list.AddToList(p);
    list.WriteToRegistry(kKey);
    // This removes the newest, C:\c, so two entries are left. The second write must delete
    // Document3 from the first one, or the old path would come back at the next reading.
    list.RemoveFromList(57616);
    list.WriteToRegistry(kKey);
    std::string value;
    const std::string sub = std::string(kKey) + "\\Recent Document List";
    EXPECT_TRUE(testing_support::GetRegistryString(sub, "Document2", value));
    EXPECT_FALSE(testing_support::GetRegistryString(sub, "Document3", value));
}

}  // namespace
