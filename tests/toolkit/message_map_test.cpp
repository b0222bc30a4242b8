// Message maps: which row takes a message, in which order, and what reaches
// the default processing.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "window_impl.h"

namespace {

// A map of a class that is not a window: reached through a Chain row.
struct ChainedHandlers {
    // Lives in the RoutingWindow object, which derives from this struct, so a test can read it
    // straight from the window.
    int chainedCalls = 0;
    LRESULT OnChained(UINT, WPARAM, LPARAM, bool&) {
        ++chainedCalls;
        return 11;
    }
    static tk::MessageMap<ChainedHandlers> GetMessageMap() {
        using Row = tk::MessageRow<ChainedHandlers>;
        static const Row rows[] = {Row::Message(WM_APP + 1, &ChainedHandlers::OnChained)};
        return rows;
    }
};

constexpr UINT kThrow = WM_APP + 3;
constexpr UINT kPassOn = WM_APP + 2;

class RoutingWindow : public tk::CWindowImpl<RoutingWindow>, public ChainedHandlers {
public:
    static tk::WindowClassTraits GetWndClassTraits() {
        return {"TkTestRoutingWindow", 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), IDC_ARROW};
    }
    // The order of the rows is part of the tests: the Chain row stands before the OnShadowed row
    // for the same message, and OnPassOn before OnPassOnLater. Sorting or regrouping them would
    // change the expected results.
    static tk::MessageMap<RoutingWindow> GetMessageMap() {
        using Row = tk::MessageRow<RoutingWindow>;
        static const Row rows[] = {
            Row::Message(WM_APP, &RoutingWindow::OnApp),
            Row::Message(WM_SETTEXT, &RoutingWindow::OnSetText),
            Row::Message(kPassOn, &RoutingWindow::OnPassOn),
            Row::Message(kThrow, &RoutingWindow::OnThrow),
            Row::Command(5, &RoutingWindow::OnFive),
            Row::Command(6, BN_DOUBLECLICKED, &RoutingWindow::OnSixDoubleClicked),
            Row::CommandRange(100, 199, &RoutingWindow::OnRange),
            Row::Notify(7, NM_CLICK, &RoutingWindow::OnSevenClick),
            Row::NotifyCode(NM_RCLICK, &RoutingWindow::OnAnyRightClick),
            Row::Chain<ChainedHandlers>(),
            Row::Message(WM_APP + 1, &RoutingWindow::OnShadowed),
            Row::Message(kPassOn, &RoutingWindow::OnPassOnLater),
        };
        return rows;
    }

    std::string log;

    // Adding one to wParam shows that the parameter reached the handler and the result reached the
    // sender: 41 gives 42.
    LRESULT OnApp(UINT, WPARAM wParam, LPARAM, bool&) { return 1 + static_cast<LRESULT>(wParam); }
    LRESULT OnSetText(UINT, WPARAM, LPARAM, bool& handled) {
        log += "settext;";
        handled = false;
        return 99;
    }
    LRESULT OnPassOn(UINT, WPARAM, LPARAM, bool& handled) {
        log += "first;";
        // Clearing the flag sends the search on to the later kPassOn row. The 1 returned here is
        // dropped, and the sender gets the 2 of OnPassOnLater.
        handled = false;
        return 1;
    }
    LRESULT OnPassOnLater(UINT, WPARAM, LPARAM, bool&) {
        log += "later;";
        return 2;
    }
    LRESULT OnThrow(UINT, WPARAM, LPARAM, bool&) { throw std::runtime_error("handler failed"); }
    LRESULT OnShadowed(UINT, WPARAM, LPARAM, bool&) {
        log += "shadowed;";
        return 0;
    }
    void OnFive(WORD code, WORD id, HWND control) {
        // The control handle is the message's lParam, which is null unless a control sent the
        // command; the log tells the two cases apart.
        log += "five " + std::to_string(code) + " " + std::to_string(id) +
               (control ? " control;" : ";");
    }
    void OnSixDoubleClicked(WORD, WORD, HWND) { log += "six;"; }
    void OnRange(WORD, WORD id, HWND) { log += "range " + std::to_string(id) + ";"; }
    LRESULT OnSevenClick(NMHDR* header) {
        log += "click " + std::to_string(header->idFrom) + ";";
        return 70;
    }
    LRESULT OnAnyRightClick(NMHDR* header) {
        log += "rclick " + std::to_string(header->idFrom) + ";";
        return 80;
    }
};

class ToolkitMessageMap : public ::testing::Test {
protected:
    void SetUp() override {
        RECT rect = {10, 10, 210, 110};
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can rely
        // on a live window.
        ASSERT_TRUE(window.Create(nullptr, &rect, "routing", WS_OVERLAPPEDWINDOW));
    }
    void TearDown() override { window.DestroyWindow(); }

    // Sends the notification in the window's own name. The rows look at the id and code in the
    // header, and the header may be on the stack because the call returns only after handling.
    LRESULT Notify(UINT_PTR idFrom, UINT code) {
        NMHDR header = {window.m_hWnd, idFrom, code};
        return window.SendMessage(WM_NOTIFY, idFrom, reinterpret_cast<LPARAM>(&header));
    }

    RoutingWindow window;
};

TEST_F(ToolkitMessageMap, MessageRowReturnsTheHandlersResult) {
    EXPECT_EQ(window.SendMessage(WM_APP, 41), 42);
}

// Each case packs the id into the low word and the code into the high word of wParam. The cases on
// either side of the range show that both ends belong to it: 100 and 199 are taken, 99 and 200 are
// not. An empty expected log means that no handler ran.
TEST_F(ToolkitMessageMap, CommandRowsMatchIdCodeAndRange) {
    struct Case {
        WORD id, code;
        const char* expected;
    } cases[] = {
        {5, 0, "five 0 5;"},
        {5, 1, "five 1 5;"},  // any code
        {6, BN_CLICKED, ""},  // wrong code: not taken
        {6, BN_DOUBLECLICKED, "six;"},
        {99, 0, ""},
        {100, 0, "range 100;"},
        {199, 0, "range 199;"},
        {200, 0, ""},
    };
    for (const Case& c : cases) {
        // The log gathers text across messages, so each case has to start from an empty one.
        window.log.clear();
        window.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, c.code));
        EXPECT_EQ(window.log, c.expected) << "id " << c.id << " code " << c.code;
    }
    window.log.clear();
    window.SendMessage(WM_COMMAND, MAKEWPARAM(5, 0), reinterpret_cast<LPARAM>(window.m_hWnd));
    EXPECT_EQ(window.log, "five 0 5 control;");
}

TEST_F(ToolkitMessageMap, NotificationRowsMatchSenderAndCode) {
    EXPECT_EQ(Notify(7, NM_CLICK), 70);
    EXPECT_EQ(Notify(8, NM_CLICK), 0);       // another control: not taken
    EXPECT_EQ(Notify(8, NM_RCLICK), 80);     // code from any control
    // The same id has a row for NM_CLICK, but that row needs both id and code to match, so the row
    // for the code alone takes this one.
    EXPECT_EQ(Notify(7, NM_RCLICK), 80);
    EXPECT_EQ(window.log, "click 7;rclick 8;rclick 7;");
}

TEST_F(ToolkitMessageMap, ChainRowTakesTheMessageAtItsPlace) {
    // The 11 comes from OnChained; OnShadowed would have returned 0 and written to the log.
    EXPECT_EQ(window.SendMessage(WM_APP + 1), 11);
    EXPECT_EQ(window.chainedCalls, 1);
    EXPECT_EQ(window.log, "");  // the later row of the same message is not reached
}

TEST_F(ToolkitMessageMap, UnhandledGoesOnToLaterRowsAndTheDefault) {
    EXPECT_EQ(window.SendMessage(kPassOn), 2);
    EXPECT_EQ(window.log, "first;later;");

    window.log.clear();
    // The handler logs WM_SETTEXT and declines it, so the text is still stored by the default
    // processing and can be read back below.
    EXPECT_TRUE(window.SetWindowText("新しい題"));
    EXPECT_EQ(window.log, "settext;");
    EXPECT_EQ(window.GetWindowText(), "新しい題");  // DefWindowProc stored it

    // No row names this message, and the default processing answers 0 to a private message it
    // doesn't know.
    EXPECT_EQ(window.SendMessage(WM_APP + 9, 1, 2), 0);
}

TEST_F(ToolkitMessageMap, ExceptionInAHandlerStopsAtTheWindowProcedure) {
    EXPECT_EQ(window.SendMessage(kThrow), 0);  // DefWindowProc's answer
    EXPECT_TRUE(window.IsWindow());
    // A further message shows that the window still routes to its handlers after the exception: 1
    // + 1 gives 2.
    EXPECT_EQ(window.SendMessage(WM_APP, 1), 2);
}

}  // namespace
