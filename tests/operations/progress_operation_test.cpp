// The progress operation: the worker under the modal dialog, the count and
// the growing bound, the abort button, the end of a worker that finishes
// before its dialog exists, and the box for a worker that does not end.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "progress_operation.h"
#include "resource.h"
#include "test_support.h"

namespace {

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
    }
};

// An operation whose work is a test's function.
class TestOperation : public CProgressOperation {
public:
    explicit TestOperation(std::function<void(TestOperation&)> work) : work_(std::move(work)) {}
    CProgressDlg& Dialog() { return m_dialog; }
    void SetWorkerWait(DWORD ms) { m_workerWaitMs = ms; }
    // The dialog's window, once it exists (worker thread).
    HWND WaitForWindow() {
        for (int i = 0; i < 500 && !m_dialog.m_hWnd; ++i) Sleep(10);
        return m_dialog.m_hWnd;
    }

private:
    void Run() override { work_(*this); }
    std::function<void(TestOperation&)> work_;
};

std::string ItemText(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Waits up to two seconds for a control of the dialog to show text.
bool WaitForText(HWND dialog, int id, const std::string& text) {
    for (int i = 0; i < 200; ++i) {
        if (ItemText(dialog, id) == text) return true;
        Sleep(10);
    }
    return false;
}

TEST_F(ProgressTest, CountsItemsAndDoublesTheBoundAsTheyPassIt) {
    struct Seen {
        int rangeAt11 = 0, rangeAt21 = 0;
        bool countShownWhileFirst = false, finalShown = false;
        std::string item;
    } seen;
    TestOperation operation([&](TestOperation& self) {
        HWND dialog = self.WaitForWindow();
        for (int i = 1; i <= 25; ++i) {
            ASSERT_TRUE(self.Step(("item" + std::to_string(i)).c_str(), -1));
            if (i == 1) seen.countShownWhileFirst = WaitForText(dialog, IDC_PROGRESS_COUNT, "1 個完了");
            if (i == 10) { EXPECT_EQ(self.Dialog().Range(), 10); }
            if (i == 11) seen.rangeAt11 = self.Dialog().Range();
            if (i == 21) seen.rangeAt21 = self.Dialog().Range();
        }
        seen.finalShown = WaitForText(dialog, IDC_PROGRESS_COUNT, "25 個完了");
        seen.item = ItemText(dialog, IDC_PROGRESS_ITEM);
        // A bound set without counting.
        self.Step(nullptr, 500);
        EXPECT_EQ(self.Dialog().Range(), 500);
        EXPECT_EQ(self.Dialog().Count(), 25);
    });
    EXPECT_TRUE(operation.Execute());
    EXPECT_TRUE(seen.countShownWhileFirst);
    EXPECT_EQ(seen.rangeAt11, 20);
    EXPECT_EQ(seen.rangeAt21, 40);
    EXPECT_TRUE(seen.finalShown);
    EXPECT_EQ(seen.item, "item25");
    EXPECT_EQ(operation.Dialog().m_hWnd, nullptr);
}

TEST_F(ProgressTest, AbortStopsAtTheNextItemAndTheDialogClosesWhenTheWorkEnds) {
    int finished = 0;
    bool stopped = false;
    TestOperation operation([&](TestOperation& self) {
        HWND dialog = self.WaitForWindow();
        for (int i = 0; i < 5; ++i) {
            if (!self.Step("entry", -1)) {
                stopped = true;
                return;
            }
            // The user presses "中止" while the first item is worked on.
            if (i == 0) SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            ++finished;
        }
    });
    EXPECT_TRUE(operation.Execute());
    EXPECT_TRUE(stopped);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(operation.Dialog().IsCancelled());
}

TEST_F(ProgressTest, AWorkerThatEndsBeforeTheDialogExistsStillClosesIt) {
    TestOperation operation([](TestOperation&) {});
    DWORD start = GetTickCount();
    EXPECT_TRUE(operation.Execute());
    EXPECT_LT(GetTickCount() - start, 3000u);
    EXPECT_EQ(operation.Dialog().Count(), 0);
}

TEST_F(ProgressTest, AnExceptionInTheWorkEndsTheOperationQuietly) {
    TestOperation operation([](TestOperation& self) {
        self.Step("x", -1);
        throw std::runtime_error("lost");
    });
    EXPECT_TRUE(operation.Execute());
}

TEST_F(ProgressTest, AWorkerStillRunningAfterTheDialogHasGoneIsEndedOnCancel) {
    testing_support::CapturedMessageBoxes boxes(IDCANCEL);
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool returned = false;
    TestOperation operation([&](TestOperation& self) {
        self.WaitForWindow();
        self.Dialog().RequestEnd();  // as if the dialog had been closed from outside
        WaitForSingleObject(never, INFINITE);
        returned = true;
    });
    operation.SetWorkerWait(200);
    EXPECT_TRUE(operation.Execute());
    EXPECT_FALSE(returned);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "処理が終了できません。\n強制終了する場合は[キャンセル]を選択してください。");
    EXPECT_EQ(boxes.Boxes()[0].caption, "エラー");
    EXPECT_EQ(boxes.Boxes()[0].owner, nullptr);
    EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_RETRYCANCEL));
    CloseHandle(never);
}

}  // namespace
