// The message loop: idle processing, the filters' order and veto, the exit
// code, and the per-thread registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app_module.h"
#include "message_loop.h"
#include "window_impl.h"

namespace {

constexpr UINT kSwallowed = WM_APP + 10;
constexpr UINT kDelivered = WM_APP + 11;
constexpr int kExitCode = 57665;

class ReceivingWindow : public tk::CWindowImpl<ReceivingWindow> {
public:
    static tk::WindowClassTraits GetWndClassTraits() {
        return {"TkTestReceivingWindow", 0, nullptr, IDC_ARROW};
    }
    static tk::MessageMap<ReceivingWindow> GetMessageMap() {
        using Row = tk::MessageRow<ReceivingWindow>;
        static const Row rows[] = {
            Row::Message(kSwallowed, &ReceivingWindow::OnMessage),
            Row::Message(kDelivered, &ReceivingWindow::OnMessage),
        };
        return rows;
    }
    std::string received;
    LRESULT OnMessage(UINT msg, WPARAM, LPARAM, bool&) {
        received += msg == kSwallowed ? "swallowed;" : "delivered;";
        return 0;
    }
};

// Records what it sees into a shared log; swallows one message.
class RecordingFilter : public tk::CMessageFilter {
public:
    RecordingFilter(std::string& log, const char* name, UINT swallow)
        : log_(log), name_(name), swallow_(swallow) {}
    bool PreTranslateMessage(MSG* msg) override {
        // Other messages may pass through the thread's queue, so only the two test messages are
        // logged; the exact comparison of the log depends on it.
        if (msg->message == kSwallowed || msg->message == kDelivered) log_ += name_;
        return msg->message == swallow_;
    }

private:
    // Held by reference so that several filters write into one string and their relative order can
    // be read from it. The string must outlive the filters.
    std::string& log_;
    const char* name_;
    UINT swallow_;
};

TEST(ToolkitMessageLoop, FiltersAreAskedLastAddedFirstAndCanKeepAMessage) {
    ReceivingWindow window;
    ASSERT_TRUE(window.Create(nullptr, nullptr, "receiver", WS_OVERLAPPEDWINDOW));
    std::string log;
    // A swallow value of 0 matches neither test message, so this filter lets both through.
    RecordingFilter early(log, "early;", 0);
    RecordingFilter late(log, "late;", kSwallowed);
    tk::CMessageLoop loop;
    loop.AddMessageFilter(&early);
    loop.AddMessageFilter(&late);

    window.PostMessage(kSwallowed);
    window.PostMessage(kDelivered);
    // The quit request is delivered only once no posted messages are left, so both messages above
    // are still processed before Run returns.
    PostQuitMessage(kExitCode);
    EXPECT_EQ(loop.Run(), kExitCode);
    // For kSwallowed the late filter logs and returns true, so the early one is not asked:
    // "late;". For kDelivered both are asked: "late;early;".
    EXPECT_EQ(log, "late;late;early;");
    EXPECT_EQ(window.received, "delivered;");
    window.DestroyWindow();
}

// Idle once the queue is empty; a mouse move does not bring idle back, the
// next other message does.
class IdleScript : public tk::CIdleHandler, public tk::CMessageFilter {
public:
    std::string log;
    bool OnIdle() override {
        ++calls_;
        log += "idle;";
        if (calls_ == 1) {
            // Posted to the thread and not to a window, so the filter below is the place where it
            // is seen.
            PostThreadMessageA(GetCurrentThreadId(), WM_MOUSEMOVE, 0, 0);
            // Without a window the system picks the timer's id, which must be kept for KillTimer.
            timer_ = SetTimer(nullptr, 0, 30, nullptr);  // comes only after a wait
        } else {
            PostQuitMessage(7);
        }
        return false;
    }
    bool PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_MOUSEMOVE) log += "mousemove;";
        if (msg->message == WM_TIMER) {
            log += "timer;";
            // A timer repeats until it is killed; left running, it would keep sending WM_TIMER to
            // this thread during later tests.
            KillTimer(nullptr, timer_);
            return true;
        }
        return false;
    }

private:
    int calls_ = 0;
    UINT_PTR timer_ = 0;
};

TEST(ToolkitMessageLoop, IdleRunsWhenTheQueueIsEmptyButNotAfterMouseMoves) {
    IdleScript script;
    tk::CMessageLoop loop;
    loop.AddIdleHandler(&script);
    loop.AddMessageFilter(&script);
    EXPECT_EQ(loop.Run(), 7);
    // The first idle call posts the mouse move and starts the timer. The move is logged with no
    // "idle;" after it, the timer message brings the second idle call, and that one quits with 7.
    EXPECT_EQ(script.log, "idle;mousemove;timer;idle;");
    EXPECT_TRUE(loop.RemoveIdleHandler(&script));
    EXPECT_FALSE(loop.RemoveIdleHandler(&script));
}

TEST(ToolkitMessageLoop, ModuleKeepsOneLoopPerThread) {
    tk::CAppModule& module = tk::AppModule();
    tk::CMessageLoop mine, other;
    ASSERT_TRUE(module.AddMessageLoop(&mine));
    EXPECT_FALSE(module.AddMessageLoop(&other));
    EXPECT_EQ(module.GetMessageLoop(), &mine);

    // Starts out non-null, so the null expected below can only have been written by the thread.
    tk::CMessageLoop* seenElsewhere = &other;
    // The default argument is evaluated on the new thread and so asks for that thread's id. The
    // join makes reading the result safe from a race.
    std::thread([&] { seenElsewhere = module.GetMessageLoop(); }).join();
    EXPECT_EQ(seenElsewhere, nullptr);
    EXPECT_EQ(module.GetMessageLoop(GetCurrentThreadId()), &mine);

    // The module outlives this test but holds a bare pointer to a local loop, so the entry has to
    // go before the loop does.
    EXPECT_TRUE(module.RemoveMessageLoop());
    EXPECT_EQ(module.GetMessageLoop(), nullptr);
}

}  // namespace
