// The settings dialog and the about box, driven as a user would: a helper
// thread finds the window the library opened on the test thread, fills in
// its controls and presses its buttons.
#include "config_dialog_ids.h"
#include "pixlode_host.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>

namespace codec_test {
namespace {

// The driver thread calls this on windows of the test thread, and GetWindowTextW then sends them a
// message, so it returns only once that thread handles messages. Text past 255 characters is cut
// off.
std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// Carries the criteria into the enumeration callback and the match back out. An empty title or a
// null owner matches anything.
struct Search {
    std::wstring title;
    HWND owner;
    HWND found;
};

// Returning TRUE goes on to the next window. FALSE ends the enumeration, so the first match wins.
BOOL CALLBACK MatchDialog(HWND window, LPARAM lParam) {
    auto* s = reinterpret_cast<Search*>(lParam);
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    // #32770 is the window class Windows gives to dialogs and message boxes alike, so both can be
    // found here. A dialog not yet shown is passed over, and a waiting caller meets it on a later
    // try.
    if (std::wstring(cls) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    if (s->owner && GetWindow(window, GW_OWNER) != s->owner) return TRUE;
    if (!s->title.empty() && TextOf(window) != s->title) return TRUE;
    s->found = window;
    return FALSE;
}

// A dialog-class window of the thread with this title (and owner, when given).
HWND FindDialog(DWORD thread, const std::wstring& title, HWND owner = nullptr) {
    Search search{title, owner, nullptr};
    EnumThreadWindows(thread, MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls, because the test thread may not have opened the window yet: 200 tries 50 ms apart, about
// 10 seconds, then null.
HWND WaitForDialog(DWORD thread, const std::wstring& title, HWND owner = nullptr) {
    for (int i = 0; i < 200; ++i) {
        if (HWND window = FindDialog(thread, title, owner)) return window;
        Sleep(50);
    }
    return nullptr;
}

// The set merges equal texts, and controls without text leave one empty string in it.
BOOL CALLBACK CollectText(HWND child, LPARAM lParam) {
    reinterpret_cast<std::set<std::wstring>*>(lParam)->insert(TextOf(child));
    return TRUE;
}

std::set<std::wstring> ControlTexts(HWND dialog) {
    std::set<std::wstring> texts;
    EnumChildWindows(dialog, CollectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// Runs open() on this thread while script() works the dialog from another.
// Should the script not find its window, every dialog of this thread is
// cancelled so that the test ends instead of waiting for ever.
int WithDialogScript(const std::function<int()>& open, const std::function<void(DWORD)>& script) {
    // Taken before the driver starts: the dialogs belong to this thread, and inside the lambda the
    // call would give the driver's own id.
    const DWORD self = GetCurrentThreadId();
    std::thread driver([&] {
        script(self);
        // The empty title matches any visible dialog of the thread. This also runs after a script
        // that succeeded: if its dialog is still closing, the IDCANCEL queues behind the IDOK
        // already posted, so OK is handled first.
        while (HWND left = FindDialog(self, L"")) {
            PostMessageW(left, WM_COMMAND, IDCANCEL, 0);
            Sleep(50);
        }
    });
    // The dialog runs its message loop inside this call, on the test thread. The join comes before
    // the return, so what the script stored through its references is complete when the test
    // checks it.
    const int result = open();
    driver.join();
    return result;
}

const std::wstring kTitle = L"Pixlode の設定";

// A value of the settings key; ~0 when it is missing.
DWORD Setting(const char* name) {
    // No test here expects ~0, so a missing value fails the comparison instead of passing as 0.
    DWORD value = 0;
    return testing_support::GetRegistryDword(kSettingsKey, name, value) ? value : ~0u;
}

TEST(SettingsDialog, ShowsTheSettingsAndSavesThemOnOk) {
    const testing_support::ScopedRegistryKey settings(kSettingsKey);
    testing_support::SetRegistryDword(kSettingsKey, "JpegQuality", 85);
    testing_support::SetRegistryDword(kSettingsKey, "PngInterlace", 0);
    UINT shownQuality = 0;
    // 99 is neither BST_UNCHECKED (0) nor BST_CHECKED (1), so the checks below fail if the script
    // never reads the boxes.
    UINT shownInterlace = 99, shownOptimize = 99;
    std::set<std::wstring> texts;
    const int result = WithDialogScript(
        [] { return Library().codec->ShowConfigDialog(nullptr); },
        [&](DWORD thread) {
            HWND dialog = WaitForDialog(thread, kTitle);
            if (!dialog) return;
            texts = ControlTexts(dialog);
            shownQuality = GetDlgItemInt(dialog, IDC_JPEG_QUALITY, nullptr, FALSE);
            shownInterlace = static_cast<UINT>(
                SendDlgItemMessageW(dialog, IDC_PNG_INTERLACE, BM_GETCHECK, 0, 0));
            // The test never writes JpegOptimizeHuffman, so this box shows what the dialog assumes
            // for a missing value.
            shownOptimize = static_cast<UINT>(
                SendDlgItemMessageW(dialog, IDC_JPEG_OPTIMIZE_HUFFMAN, BM_GETCHECK, 0, 0));
            // Each new value differs from the one shown, 85 to 77, off to on and on to off, so a
            // setting that is not saved shows up. These calls wait for the control, so all three
            // are done before the OK posted after them is handled.
            SetDlgItemInt(dialog, IDC_JPEG_QUALITY, 77, FALSE);
            SendDlgItemMessageW(dialog, IDC_PNG_INTERLACE, BM_SETCHECK, BST_CHECKED, 0);
            SendDlgItemMessageW(dialog, IDC_JPEG_OPTIMIZE_HUFFMAN, BM_SETCHECK, BST_UNCHECKED, 0);
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shownQuality, 85u);
    EXPECT_EQ(shownInterlace, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(shownOptimize, static_cast<UINT>(BST_CHECKED)) << "optimised tables are the default";
    for (const wchar_t* text :
         {L"JPEG 品質", L"JPEG ハフマン表を最適化する", L"PNG インターレース", L"OK", L"キャンセル"})
        EXPECT_TRUE(texts.count(text)) << "control text missing";
    EXPECT_EQ(Setting("JpegQuality"), 77u);
    EXPECT_EQ(Setting("PngInterlace"), 1u);
    EXPECT_EQ(Setting("JpegOptimizeHuffman"), 0u);
}

TEST(SettingsDialog, CancelKeepsTheSettings) {
    const testing_support::ScopedRegistryKey settings(kSettingsKey);
    testing_support::SetRegistryDword(kSettingsKey, "JpegQuality", 50);
    testing_support::SetRegistryDword(kSettingsKey, "PngInterlace", 1);
    // The plug-in entry point opens the same dialog.
    const int result = WithDialogScript(
        [] { return Library().configurationDlg(nullptr, 1); },
        [&](DWORD thread) {
            HWND dialog = WaitForDialog(thread, kTitle);
            if (!dialog) return;
            // Both controls are changed first, since cancelling an untouched dialog would prove
            // nothing.
            SetDlgItemInt(dialog, IDC_JPEG_QUALITY, 12, FALSE);
            SendDlgItemMessageW(dialog, IDC_PNG_INTERLACE, BM_SETCHECK, BST_UNCHECKED, 0);
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Setting("JpegQuality"), 50u);
    EXPECT_EQ(Setting("PngInterlace"), 1u);
}

TEST(SettingsDialog, QualityOutOfRangeIsNotAccepted) {
    const testing_support::ScopedRegistryKey settings(kSettingsKey);
    testing_support::SetRegistryDword(kSettingsKey, "JpegQuality", 60);
    bool warned = false, stayedOpen = false;
    const int result = WithDialogScript(
        [] { return Library().codec->ShowConfigDialog(nullptr); },
        [&](DWORD thread) {
            HWND dialog = WaitForDialog(thread, kTitle);
            if (!dialog) return;
            SetDlgItemInt(dialog, IDC_JPEG_QUALITY, 0, FALSE);
            // Posted, not sent: a sent message would return only after the warning it raises had
            // closed, and this thread is the one that has to close it.
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            // The warning is found by its owner, whatever its title. Without the owner, the empty
            // title would match the settings dialog itself.
            HWND warning = WaitForDialog(thread, L"", dialog);
            warned = warning != nullptr;
            if (warning) PostMessageW(warning, WM_COMMAND, IDOK, 0);
            // Gives the dialog time to close, in case it treats the refused OK as final.
            Sleep(200);
            stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
            // 100 must be accepted, so the same dialog can still be finished with OK after a
            // refusal.
            SetDlgItemInt(dialog, IDC_JPEG_QUALITY, 100, FALSE);
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
    EXPECT_TRUE(warned);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Setting("JpegQuality"), 100u);
}

TEST(AboutBox, OpensAndCloses) {
    bool found = false;
    const int result = WithDialogScript(
        [] { return Library().configurationDlg(nullptr, 0); },
        [&](DWORD thread) {
            HWND box = WaitForDialog(thread, L"Pixlode について");
            // Noted before the box is told to close. The result of 0 alone would not show that a
            // window appeared.
            found = box != nullptr;
            if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
    EXPECT_TRUE(found);
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace codec_test
