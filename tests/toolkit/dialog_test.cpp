// Modal dialogs from a template of the program's resources.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "dialog_impl.h"
#include "test_resources.h"

namespace {

constexpr UINT kProbe = WM_APP;
constexpr UINT kAsk = WM_APP + 1;
constexpr UINT kProbeCode = 12345;

class ModalDialog : public tk::CDialogImpl<ModalDialog> {
public:
    enum { IDD = IDD_TEST_MODAL };

    static tk::MessageMap<ModalDialog> GetMessageMap() {
        using Row = tk::MessageRow<ModalDialog>;
        static const Row rows[] = {
            Row::Message(WM_INITDIALOG, &ModalDialog::OnInitDialog),
            Row::Message(kProbe, &ModalDialog::OnProbe),
            Row::Message(kAsk, &ModalDialog::OnAsk),
            Row::Notify(IDC_TEST_EDIT, kProbeCode, &ModalDialog::OnProbeNotify),
            Row::Command(IDOK, &ModalDialog::OnOk),
        };
        return rows;
    }

    LPARAM initParam = 0;
    std::string caption;
    // The zero start values differ from the expected 77 and 1234, so a result that gets lost on
    // the way back shows up.
    LRESULT notifyAnswer = 0;
    LRESULT messageAnswer = 0;

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, bool&) {
        initParam = lParam;
        caption = GetWindowText();
        // Posted rather than sent, so OnProbe runs from the modal loop, after this handler has
        // returned.
        PostMessage(kProbe);
        return TRUE;
    }
    LRESULT OnProbe(UINT, WPARAM, LPARAM, bool&) {
        // Seen from outside the dialog: the results of handled messages come
        // back through DWLP_MSGRESULT.
        NMHDR header = {GetDlgItem(IDC_TEST_EDIT), IDC_TEST_EDIT, kProbeCode};
        // SendMessage returns only after the row's handler has run, so a header on the stack lives
        // long enough.
        notifyAnswer = SendMessage(WM_NOTIFY, IDC_TEST_EDIT, reinterpret_cast<LPARAM>(&header));
        messageAnswer = SendMessage(kAsk);
        // Imitates a press of the OK button: the id goes in the low word, the code in the high
        // word. Being posted, it lets OnProbe finish before OnOk ends the dialog.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
        return 0;
    }
    LRESULT OnAsk(UINT, WPARAM, LPARAM, bool&) { return 1234; }
    LRESULT OnProbeNotify(NMHDR*) { return 77; }
    void OnOk(WORD, WORD, HWND) { EndDialog(42); }
};

TEST(ToolkitDialog, ModalDialogRunsFromItsTemplateUntilEndDialog) {
    ModalDialog dialog;
    // Blocks until EndDialog; the 42 passed there comes back here, and 0x5150 arrives as the
    // lParam of WM_INITDIALOG.
    EXPECT_EQ(dialog.DoModal(nullptr, 0x5150), 42);
    EXPECT_EQ(dialog.initParam, 0x5150);
    EXPECT_EQ(dialog.caption, "テスト");
    EXPECT_EQ(dialog.notifyAnswer, 77);
    EXPECT_EQ(dialog.messageAnswer, 1234);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

}  // namespace
