// The window entry procedure: binding the object, unbinding it at
// WM_NCDESTROY, and the final message after the window is gone.
#include <windows.h>

#include <gtest/gtest.h>

#include "window_impl.h"

namespace {

constexpr UINT kDestroyFromHandler = WM_APP;
constexpr UINT kFailCreate = WM_APP + 1;

// Holds what the window object reports about its end, and so has to outlive it. The start values
// differ from the expected ones wherever an untouched field could otherwise pass for a result.
struct FinalRecord {
    int calls = 0;
    HWND hwnd = nullptr;
    LONG_PTR userDataAtFinal = -1;
    bool boundAtFinal = true;
    int callsInsideHandler = -1;
    bool deleted = false;
};

class LifetimeWindow : public tk::CWindowImpl<LifetimeWindow> {
public:
    explicit LifetimeWindow(FinalRecord& record, bool failCreate = false)
        : record_(record), failCreate_(failCreate) {}
    ~LifetimeWindow() override { record_.deleted = true; }

    static tk::WindowClassTraits GetWndClassTraits() {
        return {"TkTestLifetimeWindow", CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                IDC_ARROW};
    }
    static tk::MessageMap<LifetimeWindow> GetMessageMap() {
        using Row = tk::MessageRow<LifetimeWindow>;
        static const Row rows[] = {
            Row::Message(WM_CREATE, &LifetimeWindow::OnCreate),
            Row::Message(kDestroyFromHandler, &LifetimeWindow::OnDestroyFromHandler),
        };
        return rows;
    }

    // Answering WM_CREATE with -1 makes the system destroy the new window and CreateWindowEx
    // return null.
    LRESULT OnCreate(UINT, WPARAM, LPARAM, bool&) { return failCreate_ ? -1 : 0; }
    LRESULT OnDestroyFromHandler(UINT, WPARAM, LPARAM, bool&) {
        DestroyWindow();
        // DestroyWindow has by now delivered WM_NCDESTROY, yet this line still uses members. It
        // works only if the final message is held back until the handler has returned.
        record_.callsInsideHandler = record_.calls;
        return 5;
    }

    void OnFinalMessage(HWND hwnd) override {
        ++record_.calls;
        // The handle is taken from the parameter because m_hWnd is already null at this point.
        record_.hwnd = hwnd;
        record_.userDataAtFinal = GetWindowLongPtrA(hwnd, GWLP_USERDATA);
        record_.boundAtFinal = m_hWnd != nullptr;
        // Must stay the last statement, since no member may be touched afterwards. An object whose
        // window was created therefore has to come from new.
        delete this;
    }

private:
    FinalRecord& record_;
    bool failCreate_;
};

TEST(ToolkitWindowImpl, BindsAtCreationAndUnbindsBeforeTheFinalMessage) {
    FinalRecord record;
    auto* window = new LifetimeWindow(record);
    HWND hwnd = window->Create(nullptr, nullptr, "lifetime", WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(window->m_hWnd, hwnd);
    // The window procedure stores a pointer to the base class, whose address may differ from that
    // of the derived object, so the cast comes before the comparison.
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(
                                                          static_cast<tk::CMessageTarget*>(window)));

    // Deletes the object as well; from here on only the record and the handle's value may be used,
    // not the window pointer.
    DestroyWindow(hwnd);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.hwnd, hwnd);
    EXPECT_EQ(record.userDataAtFinal, 0);
    EXPECT_FALSE(record.boundAtFinal);
    EXPECT_TRUE(record.deleted);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(ToolkitWindowImpl, FinalMessageWaitsForTheHandlerThatDestroyedTheWindow) {
    FinalRecord record;
    auto* window = new LifetimeWindow(record);
    HWND hwnd = window->Create(nullptr, nullptr, "lifetime", WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(hwnd);

    // The handler's 5 still reaches the sender although the object is deleted before this call
    // returns.
    EXPECT_EQ(SendMessageA(hwnd, kDestroyFromHandler, 0, 0), 5);
    EXPECT_EQ(record.callsInsideHandler, 0);  // the object was still alive in its handler
    EXPECT_EQ(record.calls, 1);
    EXPECT_TRUE(record.deleted);
}

TEST(ToolkitWindowImpl, FailedCreationLeavesTheObjectToTheCaller) {
    FinalRecord record;
    // A local object on purpose: OnFinalMessage would delete it, so the zero count of calls below
    // also stands for correct ownership.
    LifetimeWindow window(record, /*failCreate=*/true);
    EXPECT_EQ(window.Create(nullptr, nullptr, "lifetime", WS_OVERLAPPEDWINDOW), nullptr);
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_EQ(record.calls, 0);
}

}  // namespace
