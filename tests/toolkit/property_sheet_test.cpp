// A modeless property sheet with two pages: creation, page activation and
// the kill-active hook, and who sees which message.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "property_sheet.h"
#include "test_resources.h"

namespace {

constexpr WORD kSheetCommand = 40001;
constexpr WORD kPageCommand = 40002;

// Each template id yields a class of its own with its own IDD and message map, so both pages share
// this code.
template <UINT TemplateId>
class TestPage : public tk::CPropertyPageImpl<TestPage<TemplateId>> {
public:
    enum { IDD = TemplateId };

    static tk::MessageMap<TestPage> GetMessageMap() {
        using Row = tk::MessageRow<TestPage>;
        static const Row rows[] = {
            Row::Message(WM_INITDIALOG, &TestPage::OnInitDialog),
            Row::Command(kPageCommand, &TestPage::OnPageCommand),
        };
        return rows;
    }

    int inits = 0, activations = 0, deactivations = 0, pageCommands = 0;
    // The answer OnKillActive gives: false keeps the sheet on this page.
    bool mayLeave = true;
    std::string saved;

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
        ++inits;
        // As the program's first page does: talk to the sheet while it is
        // still being created.
        this->GetParent().SendMessage(WM_COMMAND, MAKEWPARAM(kSheetCommand, 0));
        return TRUE;
    }
    void OnPageCommand(WORD, WORD, HWND) { ++pageCommands; }

    bool OnSetActive() {
        ++activations;
        return true;
    }
    bool OnKillActive() {
        ++deactivations;
        // Read while the page is being left; the test compares it with the text it typed before
        // switching.
        saved = this->GetDlgItemText(IDC_TEST_EDIT);
        return mayLeave;
    }
};

class TestSheet : public tk::CPropertySheetImpl<TestSheet> {
public:
    TestSheet() {
        // Members are constructed before the constructor body runs, so both pages exist here. The
        // order of the calls gives them index 0 and index 1.
        AddPage(first);
        AddPage(second);
    }
    static tk::MessageMap<TestSheet> GetMessageMap() {
        using Row = tk::MessageRow<TestSheet>;
        static const Row rows[] = {
            Row::Message(WM_SYSCOMMAND, &TestSheet::OnSysCommand),
            Row::Command(kSheetCommand, &TestSheet::OnSheetCommand),
        };
        return rows;
    }

    TestPage<IDD_TEST_PAGE_ONE> first;
    TestPage<IDD_TEST_PAGE_TWO> second;
    int closeRequests = 0, sheetCommands = 0;

    LRESULT OnSysCommand(UINT, WPARAM wParam, LPARAM, bool& handled) {
        // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked
        // off before comparing: 0xF063 & 0xFFF0 is 0xF060, which is SC_CLOSE.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            // The request is only counted and stays marked as handled, so the sheet remains open.
            ++closeRequests;
        } else {
            // Moving, sizing and the other system commands keep their default behaviour.
            handled = false;
        }
        return 0;
    }
    void OnSheetCommand(WORD, WORD, HWND) { ++sheetCommands; }
};

TEST(ToolkitPropertySheet, ModelessSheetActivatesPagesAndAsksBeforeLeaving) {
    TestSheet sheet;
    HWND hwnd = sheet.Create(nullptr);
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(sheet.m_hWnd, hwnd);
    EXPECT_EQ(sheet.first.inits, 1);
    EXPECT_EQ(sheet.sheetCommands, 1);  // the sheet was subclassed before its pages existed
    EXPECT_EQ(sheet.first.activations, 1);
    EXPECT_EQ(sheet.second.m_hWnd, nullptr);  // not shown yet
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.GetActivePage().m_hWnd, sheet.first.m_hWnd);
    EXPECT_EQ(sheet.GetPage(0).m_hWnd, sheet.first.m_hWnd);
    EXPECT_EQ(sheet.GetTabControl().GetItemCount(), 2);

    sheet.first.SetDlgItemText(IDC_TEST_EDIT, "保存する");
    // Leaving the first page calls its OnKillActive, which saves the text, and showing the second
    // one for the first time creates its window.
    sheet.SetActivePage(1);
    EXPECT_EQ(sheet.first.deactivations, 1);
    EXPECT_EQ(sheet.first.saved, "保存する");
    EXPECT_EQ(sheet.second.inits, 1);
    EXPECT_EQ(sheet.second.activations, 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);

    // A refused change still counts as a deactivation, since the counter goes up before the answer
    // is given. The active index stays 1 and the first page is not activated again.
    sheet.second.mayLeave = false;
    sheet.SetActivePage(0);
    EXPECT_EQ(sheet.second.deactivations, 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.first.activations, 1);

    sheet.second.mayLeave = true;
    // The second page now agrees, so the first is activated a second time, while its count of
    // WM_INITDIALOG stays at 1.
    sheet.SetActivePage(0);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.first.activations, 2);
    EXPECT_EQ(sheet.first.inits, 1);  // the page window stays

    sheet.SetTitle("表題");
    EXPECT_EQ(sheet.GetWindowText(), "表題");

    // The page windows go down with the sheet, and all three objects, which live on, must drop
    // their handles.
    DestroyWindow(hwnd);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(sheet.first.m_hWnd, nullptr);
    EXPECT_EQ(sheet.second.m_hWnd, nullptr);
}

TEST(ToolkitPropertySheet, SheetMapSeesMessagesFirstAndCommandsGoOnToTheActivePage) {
    TestSheet sheet;
    HWND hwnd = sheet.Create(nullptr);
    ASSERT_TRUE(hwnd);

    SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(sheet.closeRequests, 1);
    EXPECT_TRUE(IsWindow(hwnd));

    // The first page already sent this command while the sheet was being created, so the count is
    // reset first.
    sheet.sheetCommands = 0;
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(kSheetCommand, 0), 0);
    EXPECT_EQ(sheet.sheetCommands, 1);
    EXPECT_EQ(sheet.first.pageCommands, 0);

    // The sheet's map has no row for this id, so the command goes on to the page that is active,
    // here the first.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(kPageCommand, 0), 0);
    EXPECT_EQ(sheet.first.pageCommands, 1);

    sheet.SetActivePage(1);
    // The same command now reaches the second page, and the first one's count stays where it was.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(kPageCommand, 0), 0);
    EXPECT_EQ(sheet.second.pageCommands, 1);
    EXPECT_EQ(sheet.first.pageCommands, 1);

    DestroyWindow(hwnd);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
}

}  // namespace
