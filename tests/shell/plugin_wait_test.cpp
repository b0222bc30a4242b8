// The window of a slow plug-in call, on the plug-ins of a host: stopped by
// "中止", asked at the time limit ("待つ" gives the limit again, "終了" ends
// the host), and never in the way of a call that was only slow.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "fixture_format.h"
#include "plugin_failure.h"
#include "plugin_host.h"
#include "plugin_module.h"
#include "plugin_wait_dlg.h"
#include "skip_progress.h"
#include "test_support.h"

using testing_support::TempFolder;

namespace {

// EnumThreadWindows calls this for each top-level window of the thread. FALSE ends the search with
// the window stored through result; TRUE goes on to the next. A hidden window does not count even
// if its caption matches, so a wait window that exists but has not been shown is taken for none.
BOOL CALLBACK FindWaitWindow(HWND window, LPARAM result) {
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    if (IsWindowVisible(window) && std::string(caption) == "プラグインの応答待ち") {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

// The visible wait window of a thread, null when none.
HWND WaitWindowOf(DWORD thread) {
    // Stays null when the enumeration runs to its end without a match.
    HWND found = nullptr;
    EnumThreadWindows(thread, FindWaitWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// IsWindowVisible also looks at the parents, so a button of a hidden window counts as not shown.
// For a null or destroyed window GetDlgItem gives null and the answer is false.
bool Shows(HWND window, int button) { return IsWindowVisible(GetDlgItem(window, button)) != FALSE; }
// The window's two states are told apart by their buttons alone. Asking and Waiting are never both
// true, and both are false for a window that is gone, so !Waiting does not mean Asking.
bool Asking(HWND window) { return Shows(window, IDC_WAIT_CONTINUE) && Shows(window, IDC_WAIT_END) && !Shows(window, IDCANCEL); }
bool Waiting(HWND window) { return Shows(window, IDCANCEL) && !Shows(window, IDC_WAIT_CONTINUE) && !Shows(window, IDC_WAIT_END); }

std::string Text(HWND window) {
    char text[512] = {};
    GetDlgItemTextA(window, IDC_WAIT_TEXT, text, sizeof text);
    return text;
}

// Looks every 20 ms. The unsigned difference of tick counts stays right when the counter wraps
// round to 0.
bool Until(const std::function<bool()>& condition, DWORD timeout = 10000) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < timeout; Sleep(20)) {
        if (condition()) return true;
    }
    // One last look after the deadline, so that a condition that came true during the last Sleep
    // still counts.
    return condition();
}

// Posted and not sent, so the pressing thread does not wait until the window has dealt with the
// command. The message has the form a real click on the button gives its dialog.
void Press(HWND window, int button) {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, button)));
}

class PluginWait : public ::testing::Test {
protected:
    void SetUp() override { core::PluginHost::Instance().Stop(); }
    // The limit belongs to the whole process, and tests here lower it to 1500 or 300 ms. Without
    // this line later tests would run with the short limit.
    void TearDown() override { core::SetPluginTimeLimit(30000); }

    // The file is a bare header: the magic is filled in and everything else is zero. A second call
    // writes the same name again.
    std::string Archive() {
        fixture::ArchiveHeader header = {};
        std::memcpy(header.magic, fixture::kHostileMagic, 6);
        return files.Write("endless.fxa", std::string(reinterpret_cast<const char*>(&header), sizeof header));
    }
    // Blocks the calling thread until the plug-in call ends, so whoever presses a button has to be
    // on another thread.
    int GetArchiveInfo(const core::PluginModule& plugin) {
        HLOCAL table = nullptr;
        const std::string archive = Archive();
        return plugin.GetArchiveInfo(archive.c_str(), 0, 0, &table);
    }

    // Installed on this thread, the one the user waits on.
    shell::PluginWaitPrompt prompt;
    TempFolder plugins, files;
    testing_support::CapturedMessageBoxes boxes;
};

// The test's own thread makes the endless call, and a second thread plays the user: it finds the
// window by the caller's thread id, reads it and presses the stop button.
TEST_F(PluginWait, AfterASecondACallOnTheUsersThreadCanBeStopped) {
    const std::string path = plugins.AddFixture("fx_hostile_loop_archive.spi");
    core::PluginModule endless(path);
    ASSERT_EQ(endless.Load(), susie::kTypeArchive);
    const DWORD caller = GetCurrentThreadId();
    const DWORD start = GetTickCount();
    DWORD appeared = 0;
    std::string text;
    bool waiting = false;
    std::thread user([&] {
        HWND window = nullptr;
        if (!Until([&] { return (window = WaitWindowOf(caller)) != nullptr; })) return;
        appeared = GetTickCount() - start;
        // The window may first show an earlier count, so the text is read only once it says one
        // second. A timeout here is not checked by itself: the comparison of the whole text below
        // then fails.
        Until([&] { return Text(window).find("(1 秒)") != std::string::npos; }, 3000);
        text = Text(window);
        waiting = Waiting(window);
        Press(window, IDCANCEL);
    });
    EXPECT_EQ(GetArchiveInfo(endless), susie::kAborted);
    // appeared, text and waiting are plain variables written by the other thread; they may be read
    // only after this join.
    user.join();
    // A little under the full second, to leave room for the coarse steps of the tick count.
    EXPECT_GE(appeared, 900u);
    // Far below the 30000 ms that TearDown sets as the limit, so it was the button that ended the
    // call.
    EXPECT_LT(GetTickCount() - start, 6000u);
    EXPECT_TRUE(waiting);
    EXPECT_EQ(text, "fx_hostile_loop_archive.spi の GetArchiveInfo を待っています (1 秒)。");
    EXPECT_FALSE(WaitWindowOf(caller)) << "gone with the call";
    EXPECT_TRUE(boxes.Boxes().empty());
    // A new module object on the same path must load as before: a call stopped by the user leaves
    // nothing behind that keeps the plug-in from loading.
    EXPECT_EQ(core::PluginModule(path).Load(), susie::kTypeArchive) << "not taken for a broken one";
}

TEST_F(PluginWait, AtTheLimitTheUserChoosesToWaitOrToEnd) {
    // On the user's thread the window is there before the limit; on another
    // thread only from the limit on, and gone again once the user waits.
    for (bool usersThread : {true, false}) {
        SCOPED_TRACE(usersThread ? "user's thread" : "another thread");
        boxes.Clear();
        // Each round has a plug-in name of its own, which the text of the question is checked
        // against.
        const std::string path = plugins.AddFixture("fx_hostile_loop_archive.spi", usersThread ? "a.spi" : "b.spi");
        core::PluginModule endless(path);
        ASSERT_EQ(endless.Load(), susie::kTypeArchive);
        core::SetPluginTimeLimit(1500);
        // 0 means that the calling thread is not known yet. In the second round the worker stores
        // its id just before the call, and the user thread waits for that.
        std::atomic<DWORD> caller{usersThread ? GetCurrentThreadId() : 0};
        const DWORD start = GetTickCount();
        std::string asked;
        bool firstWaiting = false, askedTwice = false, closedMeanwhile = false;
        DWORD ended = 0;
        std::thread user([&] {
            Until([&] { return caller != 0; });
            HWND window = nullptr;
            // How the window first shows: waiting, or already asking.
            if (!Until([&] { return (window = WaitWindowOf(caller)) != nullptr; })) return;
            // With a limit of 1500 ms the window on the user's thread comes up after about 1
            // second and is first seen waiting. On the worker it first comes up at the limit,
            // already asking.
            firstWaiting = Waiting(window);
            if (!Until([&] { return (window = WaitWindowOf(caller)) && Asking(window); })) return;
            asked = Text(window);
            Press(window, IDC_WAIT_CONTINUE);
            // Gone (another thread) or back to waiting (the user's): looked
            // for as each, since a window on its way out may still show the
            // waiting text for a moment.
            if (usersThread) {
                // Ends at either outcome, so closedMeanwhile tells which it was. The window should
                // have stayed, and then it is false.
                Until([&] { return !(window = WaitWindowOf(caller)) || Waiting(window); }, 2000);
                closedMeanwhile = WaitWindowOf(caller) == nullptr;
            } else {
                // 1400 ms is less than the new limit of 1500 ms: the look for a closed window must
                // be over before the window comes back with the second question.
                closedMeanwhile = Until([&] { return WaitWindowOf(caller) == nullptr; }, 1400);
            }
            if (!Until([&] { return (window = WaitWindowOf(caller)) && Asking(window); })) return;
            askedTwice = true;
            // Taken before the second press: two limits of 1500 ms make 3000, and the check below
            // allows 100 ms less.
            ended = GetTickCount() - start;
            Press(window, IDC_WAIT_END);
        });
        int result = -2;
        if (usersThread) {
            result = GetArchiveInfo(endless);
        } else {
            std::thread worker([&] {
                caller = GetCurrentThreadId();
                result = GetArchiveInfo(endless);
            });
            worker.join();
        }
        user.join();
        EXPECT_EQ(result, susie::kAborted);
        EXPECT_EQ(firstWaiting, usersThread);
        // rfind with position 0 finds the text only at the very start, so this checks the
        // beginning and leaves the rest of the question open. The 1500 ms are shown as 1 whole
        // second.
        EXPECT_EQ(asked.rfind(std::string(usersThread ? "a.spi" : "b.spi") + " の GetArchiveInfo が\n1 秒たっても終わりません。", 0),
                  0u)
            << asked;
        EXPECT_EQ(closedMeanwhile, !usersThread);
        EXPECT_TRUE(askedTwice);
        EXPECT_GE(ended, 2900u) << "the limit again after 待つ";
        // The streamed part is evaluated only when the check fails, and then there is a first box
        // to index.
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
        EXPECT_EQ(core::PluginModule(path).Load(), susie::kTypeArchive) << "not taken for a broken one";
    }
}

// Nobody presses a button here: the call returns by itself while the question is up, and its
// result must come through as usual.
TEST_F(PluginWait, ACallThatWasOnlySlowReturnsWhileTheUserIsAsked) {
    const std::string path = plugins.AddFixture("fx_image_slow.spi");
    core::PluginModule slow(path);
    ASSERT_EQ(slow.Load(), susie::kTypeImage);
    // Shorter than the second after which the waiting window would come, so the window's first
    // appearance is the question.
    core::SetPluginTimeLimit(300);
    fixture::PictureHeader header = {};
    std::memcpy(header.magic, fixture::kPictureMagic, 6);
    // A picture of 1 by 1, with the three bytes "abc" after the header as its data.
    header.width = header.height = 1;
    const std::string picture =
        files.Write("slow.fx", std::string(reinterpret_cast<const char*>(&header), sizeof header) + "abc");
    const DWORD caller = GetCurrentThreadId();
    bool asked = false;
    std::thread user([&] {
        HWND window = nullptr;
        asked = Until([&] { return (window = WaitWindowOf(caller)) && Asking(window); }, 3000);
    });
    HLOCAL info = nullptr, bits = nullptr;
    EXPECT_EQ(slow.GetPicture(picture.c_str(), 0, 0, &info, &bits, core::SkipProgress, 0), 0);
    user.join();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(info && bits);
    // Both memory blocks pass to the caller of GetPicture, who has to free them.
    LocalFree(info);
    LocalFree(bits);
    EXPECT_FALSE(WaitWindowOf(caller));
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
