/*
 * Checks that the settings page and the settings object agree in both directions of
 * DoDataExchange: false fills the controls from the settings, true stores the controls into the
 * settings. The tests run on a real sheet window, set and read its controls by messages, and call
 * the exchange themselves. The store goes field by field, so an invalid count ends it midway, with
 * the earlier fields already stored. The plug-in time limit goes one step further, into a value of
 * the whole process that outlives the context.
 */
#include <gtest/gtest.h>

#include <string>

#include "app_context.h"
#include "plugin_host.h"
#include "prop_config.h"
#include "property_sheet.h"
#include "registry_keys.h"
#include "test_support.h"

using testing_support::FixturePath;

namespace {

struct Sheet : tk::CPropertySheetImpl<Sheet> {};

// The settings page in a sheet of its own, on a context without plug-ins.
class SettingsPage : public ::testing::Test {
protected:
    void SetUp() override {
        context.SetRegistryCleared();
        // The page has to be in the sheet before Create, which makes the page's window along with
        // the sheet's. Every test talks to that window's controls, hence the check below.
        sheet.AddPage(page);
        ASSERT_NE(sheet.Create(nullptr), nullptr);
        ASSERT_TRUE(page.IsWindow());
    }
    // The windows go while page and context, which they work on, still exist.
    void TearDown() override { sheet.DestroyWindow(); }

    bool Checked(int id) { return page.GetDlgItem(id).SendMessage(BM_GETCHECK) == BST_CHECKED; }
    void Check(int id, bool on) { page.GetDlgItem(id).SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED); }

    // The order of the members matters: the registry key and the current directory are replaced
    // before the context is built, and come back only after it is gone. The page holds a pointer
    // to the context, so the context stands before it.
    testing_support::ScopedRegistryKey maker{TW_REG_MAKER_KEY};
    testing_support::TempFolder empty;
    testing_support::ScopedCurrentDirectory cd{empty.Path()};
    core::AppContext context{FixturePath("fx_codec.dll").c_str()};
    shell::CPropConfig page{&context};
    Sheet sheet;
};

TEST_F(SettingsPage, LoadPutsTheSettingsIntoTheControls) {
    context.Settings().OutPathType = 2;
    context.Settings().OutImageType = 3;
    context.Settings().OutPath = "D:\\出力";
    context.Settings().performanceCount = 7;
    // 0x2A is 101010 in binary: of the six lowest bits every second one is set, which the table
    // below expects as boxes alternately off and on.
    context.Settings().SetFlags(0x2A);
    page.DoDataExchange(false);

    EXPECT_TRUE(Checked(IDC_OUT_PATH_SPECIFIED));
    EXPECT_FALSE(Checked(IDC_OUT_PATH_DESKTOP) || Checked(IDC_OUT_PATH_BESIDE_FILE));
    EXPECT_TRUE(Checked(IDC_OUT_IMAGE_NONE));
    EXPECT_EQ(page.GetDlgItemText(IDC_OUT_PATH), "D:\\出力");
    EXPECT_EQ(page.GetDlgItemText(IDC_PERFORMANCE_COUNT), "7");
    const std::pair<int, bool> boxes[] = {
        {IDC_CREATE_ARCHIVE_FOLDER, false}, {IDC_EXTRACT_NESTED_ARCHIVES, true}, {IDC_EXTRACT_SUBFOLDERS, false},
        {IDC_EXTRACT_IMAGES_ONLY, true},    {IDC_SEARCH_SUSIE_FOLDER, false},    {IDC_SEARCH_USER_FOLDER, true},
    };
    for (auto [id, on] : boxes) EXPECT_EQ(Checked(id), on) << id;
}

TEST_F(SettingsPage, RadioGroupsFollowTemplateOrder) {
    // 1028, 1030, 1029 in the template: "beside the file" is index 1.
    context.Settings().OutPathType = 1;
    page.DoDataExchange(false);
    EXPECT_TRUE(Checked(IDC_OUT_PATH_BESIDE_FILE));
    // BM_SETCHECK changes one button and leaves the others of its group alone, so the old choice
    // has to be turned off by hand.
    Check(IDC_OUT_PATH_BESIDE_FILE, false);
    Check(IDC_OUT_PATH_SPECIFIED, true);
    page.DoDataExchange(true);
    EXPECT_EQ(context.Settings().OutPathType, 2);

    // A value outside the group turns no button on; saving stores -1.
    context.Settings().OutPathType = 7;
    page.DoDataExchange(false);
    EXPECT_FALSE(Checked(IDC_OUT_PATH_DESKTOP) || Checked(IDC_OUT_PATH_BESIDE_FILE) ||
                 Checked(IDC_OUT_PATH_SPECIFIED));
    // With no button of the group on there is no index to store, and the 7 is replaced by -1.
    page.DoDataExchange(true);
    EXPECT_EQ(context.Settings().OutPathType, -1);
}

TEST_F(SettingsPage, InvalidCountStoresZeroAndStopsBeforeTheCheckBoxes) {
    context.Settings().SetFlags(0x13);
    page.DoDataExchange(false);
    // No number, nothing, one more than 32 bits hold, a sign, and digits with a letter after them.
    for (const char* text : {"abc", "", "4294967296", "-1", "12x"}) {
        // Set anew for each text, so that the 0 found afterwards was stored by this very exchange.
        context.Settings().performanceCount = 55;
        page.SetDlgItemText(IDC_PERFORMANCE_COUNT, text);
        Check(IDC_EXTRACT_IMAGES_ONLY, true);
        page.SetDlgItemText(IDC_OUT_PATH, "E:\\new");
        EXPECT_FALSE(page.DoDataExchange(true)) << text;
        EXPECT_EQ(context.Settings().performanceCount, 0u) << text;
        EXPECT_FALSE(context.Settings().extractImagesOnly) << text;  // after the count: not stored
        EXPECT_EQ(context.Settings().OutPath, "E:\\new");            // before it: stored
        EXPECT_EQ(GetFocus(), page.GetDlgItem(IDC_PERFORMANCE_COUNT).m_hWnd);
    }
    // The largest 32-bit value is still valid, and now the box turned on in the loop is stored as
    // well.
    page.SetDlgItemText(IDC_PERFORMANCE_COUNT, "4294967295");
    EXPECT_TRUE(page.DoDataExchange(true));
    EXPECT_EQ(context.Settings().performanceCount, 4294967295u);
    EXPECT_TRUE(context.Settings().extractImagesOnly);
}

TEST_F(SettingsPage, TheTimeLimitReachesThePluginHostAndOnlyAValidOneIsKept) {
    context.Settings().pluginTimeLimit = 45;
    page.DoDataExchange(false);
    EXPECT_EQ(page.GetDlgItemText(IDC_PLUGIN_TIME_LIMIT), "45");
    page.SetDlgItemText(IDC_PLUGIN_TIME_LIMIT, "120");
    EXPECT_TRUE(page.DoDataExchange(true));
    EXPECT_EQ(context.Settings().pluginTimeLimit, 120u);
    // The setting is in seconds, the host's limit in milliseconds: 120 becomes 120000.
    EXPECT_EQ(core::PluginTimeLimit(), 120000u);

    // Unlike the count, a refused limit leaves the last valid value in place, in the settings and
    // in the host. 0 and 86400 are plain numbers but out of range.
    for (const char* text : {"0", "", "86400", "abc", "4294967296"}) {
        page.SetDlgItemText(IDC_PLUGIN_TIME_LIMIT, text);
        EXPECT_FALSE(page.DoDataExchange(true)) << text;
        EXPECT_EQ(context.Settings().pluginTimeLimit, 120u) << text;
        EXPECT_EQ(core::PluginTimeLimit(), 120000u) << text;
        EXPECT_EQ(GetFocus(), page.GetDlgItem(IDC_PLUGIN_TIME_LIMIT).m_hWnd) << text;
    }
    // TearDown only destroys the sheet, so the limit is put back here for the tests that follow.
    core::SetPluginTimeLimit(30000);
}

TEST_F(SettingsPage, TheOneWindowBoxCountsAsSoonAsItIsClicked) {
    page.DoDataExchange(false);
    ASSERT_FALSE(Checked(IDC_ONE_WINDOW));
    // BM_CLICK acts like the user's click and notifies the page, which BM_SETCHECK does not. No
    // exchange follows, so the setting can only have changed through that notification.
    page.GetDlgItem(IDC_ONE_WINDOW).SendMessage(BM_CLICK);
    EXPECT_TRUE(context.Settings().oneWindow);  // not only when the page is left
    page.GetDlgItem(IDC_ONE_WINDOW).SendMessage(BM_CLICK);
    EXPECT_FALSE(context.Settings().oneWindow);
}

}  // namespace
