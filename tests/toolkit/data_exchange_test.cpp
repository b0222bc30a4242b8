// Data exchange: radio groups in template order, check boxes, text, and
// unsigned numbers with their failure.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data_exchange.h"
#include "dialog_impl.h"
#include "test_resources.h"

namespace {

// A dialog with one member for each control. DoDataExchange(false) puts the members into the
// controls and DoDataExchange(true) reads the controls back, so a test can set one side and check
// the other.
class ExchangeDialog : public tk::CDialogImpl<ExchangeDialog>,
                       public tk::CWinDataExchange<ExchangeDialog> {
public:
    enum { IDD = IDD_TEST_EXCHANGE };

    // The index of the chosen radio button within its group, from 0; -1 when none is chosen.
    int32_t choice = 0;
    bool checked = false;
    uint32_t number = 0;
    std::string text;
    bool checkedAfter = false;

    // The same shape as a settings page: a fixed order, stop at the first
    // failure.
    bool DoDataExchange(bool save, UINT = static_cast<UINT>(-1)) {
        // The && chain keeps the order and ends at the first false. When the number is refused,
        // checkedAfter is left as it was, while the three members before it are already saved.
        return DDX_Radio(IDC_RADIO_A, choice, save) && DDX_Check(IDC_CHECK, checked, save) &&
               DDX_Text(IDC_TEXT, text, save) && DDX_UInt(IDC_NUMBER, number, save) &&
               DDX_Check(IDC_CHECK_AFTER, checkedAfter, save);
    }
    bool IsChecked(int id) const { return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
    void SetChecked(int id, bool on) { CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }
};

// Gives each test a fresh window without a parent. TearDown also runs after a failed test, so no
// window is left for the next one.
class ToolkitDataExchange : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dialog.Create(nullptr)); }
    void TearDown() override { dialog.DestroyWindow(); }
    ExchangeDialog dialog;
};

TEST_F(ToolkitDataExchange, RadioGroupCountsOnlyItsRadioButtonsInTemplateOrder) {
    struct Case {
        int32_t value;
        bool a, b, c;
    } cases[] = {
        {0, true, false, false},
        {1, false, true, false},
        {2, false, false, true},  // the edit between B and C is not counted
        {3, false, false, false},
        {-1, false, false, false},
    };
    for (const Case& c : cases) {
        dialog.choice = c.value;
        ASSERT_TRUE(dialog.DoDataExchange(false));
        EXPECT_EQ(dialog.IsChecked(IDC_RADIO_A), c.a) << c.value;
        EXPECT_EQ(dialog.IsChecked(IDC_RADIO_B), c.b) << c.value;
        EXPECT_EQ(dialog.IsChecked(IDC_RADIO_C), c.c) << c.value;
        EXPECT_FALSE(dialog.IsChecked(IDC_CHECK)) << "the next group is not touched";

        // A value that no button stands for, so a save that wrote nothing would show.
        dialog.choice = 99;
        ASSERT_TRUE(dialog.DoDataExchange(true));
        // Saving gives back 0 to 2 unchanged. Loading 3 or -1 checked no button, so both are read
        // back as -1.
        EXPECT_EQ(dialog.choice, c.value >= 0 && c.value <= 2 ? c.value : -1) << c.value;
    }
}

TEST_F(ToolkitDataExchange, LoadsAndSavesChecksTextAndNumbers) {
    dialog.checked = true;
    dialog.text = "C:\\出力\\表";
    // The largest 32-bit value; treated as signed it would appear as -1.
    dialog.number = 4294967295u;
    dialog.checkedAfter = true;
    ASSERT_TRUE(dialog.DoDataExchange(false));
    EXPECT_TRUE(dialog.IsChecked(IDC_CHECK));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_NUMBER), "4294967295");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TEXT), "C:\\出力\\表");

    dialog.SetChecked(IDC_CHECK, false);
    // Leading zeros are accepted and the number stays decimal: 12, where octal would give 10.
    dialog.SetDlgItemText(IDC_NUMBER, "0012");
    dialog.SetDlgItemText(IDC_TEXT, "");
    dialog.SetChecked(IDC_CHECK_AFTER, false);
    ASSERT_TRUE(dialog.DoDataExchange(true));
    EXPECT_FALSE(dialog.checked);
    EXPECT_EQ(dialog.number, 12u);
    EXPECT_EQ(dialog.text, "");
    EXPECT_FALSE(dialog.checkedAfter);
}

TEST_F(ToolkitDataExchange, InvalidNumberBecomesZeroTakesTheFocusAndStopsTheExchange) {
    // Refused are an empty text, a trailing letter, a leading space, a sign, 2^32 as the first
    // value too large, a number beyond even 64 bits, and full-width digits.
    for (const char* text : {"", "12a", " 5", "-1", "4294967296", "99999999999999999999", "１２"}) {
        dialog.number = 55;
        dialog.checkedAfter = false;
        // The box is checked while its member is false, so an exchange that went on past the
        // number would turn the member true.
        dialog.SetChecked(IDC_CHECK_AFTER, true);
        dialog.SetDlgItemText(IDC_NUMBER, text);
        // The focus starts on another control, so finding it on the number field shows that the
        // failed exchange moved it.
        dialog.GetDlgItem(IDC_TEXT).SetFocus();

        EXPECT_FALSE(dialog.DoDataExchange(true)) << '"' << text << '"';
        EXPECT_EQ(dialog.number, 0u) << '"' << text << '"';
        EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_NUMBER).m_hWnd) << '"' << text << '"';
        EXPECT_FALSE(dialog.checkedAfter) << "exchange went on after " << '"' << text << '"';
    }
}

}  // namespace
