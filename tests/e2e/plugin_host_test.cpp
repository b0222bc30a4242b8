// Plug-ins run in the host process beside the program: a plug-in's own
// dialog comes from there, owned by the program's window, and a plug-in
// that crashes takes only the host with it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dropped_files.h"
#include "fixture_format.h"
#include "list_view_remote.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "remote_windows.h"
#include "test_files.h"

namespace {

using E2EPluginHost = ProgramTest;

// Carried through EnumWindows by its LPARAM: the first two fields are what to look for, `found` is
// the answer and stays null without a match.
struct Search {
    DWORD programId;
    HWND owner;
    HWND found;
};

// A match is a visible top-level window of some process other than the program, owned by exactly
// the given window. The process is not checked to be the host; the owner is what ties the dialog
// to the program. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindHostDialog(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->programId && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search->owner) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Looks up to 100 times with 100 ms between, so about ten seconds, then gives null. The result of
// EnumWindows is no use here, because it is also FALSE when the callback stops early; `found`
// decides.
HWND WaitForHostDialog(DWORD programId, HWND owner) {
    for (int i = 0; i < 100; ++i) {
        Search search = {programId, owner, nullptr};
        EnumWindows(FindHostDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(100);
    }
    return nullptr;
}

TEST_F(E2EPluginHost, APluginsSettingsDialogComesFromTheHostOwnedByTheProgramsDialog) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    ASSERT_TRUE(e2e::Click(main.Control(program::kPluginSettingsButton)));
    HWND dialog = e2e::WaitForDialog(process.Id(), main.Handle(), program::kPluginSettingsCaption);
    ASSERT_TRUE(dialog);

    // The codec library is the list's last plug-in, and has a settings dialog.
    e2e::RemoteListView list(GetDlgItem(dialog, program::kPluginList));
    const int last = list.RowCount() - 1;
    ASSERT_GE(last, 0);
    ASSERT_EQ(list.CellText(last, 0), "pixlode.dll");
    ASSERT_TRUE(list.SelectOnly(last));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(program::kPluginSettingsButton, BN_CLICKED), 0);

    HWND settings = WaitForHostDialog(process.Id(), dialog);
    ASSERT_TRUE(settings) << "no dialog of another process owned by the plug-in settings dialog";
    EXPECT_FALSE(IsWindowEnabled(dialog)) << "the plug-in's dialog is modal over ours";
    SaveScreenshot("plugin-dialog-from-host", settings);

    ASSERT_TRUE(e2e::PressButton(settings, IDCANCEL));
    EXPECT_TRUE(e2e::WaitUntilGone(settings));
    for (int i = 0; i < 50 && !IsWindowEnabled(dialog); ++i) Sleep(100);
    EXPECT_TRUE(IsWindowEnabled(dialog));
    ASSERT_TRUE(e2e::PressButton(dialog, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(dialog));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// A picture of the fixture layout under the hostile plug-ins' magic.
std::string HostilePicture() {
    // Zeroed first, so the fields not set below are 0. The string is built with an explicit length
    // because the header contains zero bytes that would otherwise cut it short.
    fixture::PictureHeader header = {};
    std::memcpy(header.magic, fixture::kHostileMagic, 6);
    header.width = header.height = 1;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + "abc";
}

TEST_F(E2EPluginHost, APluginThatCrashesIsReportedOnceAndTheProgramGoesOn) {
    const std::string plugin = startFolder.AddFixture("fx_hostile_av_picture.spi");
    const std::string picture = startFolder.Write("crash.fx", HostilePicture());
    ASSERT_TRUE(Start());
    const HWND page = main.Page(program::kListPage);

    {
        e2e::DroppedFiles drop(page, {picture});
        ASSERT_TRUE(drop.Post());
        HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), "プラグインが異常終了しました");
        ASSERT_TRUE(box);
        const std::string text = e2e::MessageBoxText(box);
        EXPECT_NE(text.find(plugin), std::string::npos) << text;
        EXPECT_NE(text.find("GetPicture"), std::string::npos) << text;
        EXPECT_NE(text.find("アクセス違反"), std::string::npos) << text;
        SaveScreenshot("plugin-crash-message", box);
        ASSERT_TRUE(e2e::PressButton(box, IDOK));
        EXPECT_TRUE(e2e::WaitUntilGone(box));
    }
    // The internal error the open ended with is not shown again.
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), 1000));

    // The program goes on: an archive opens with another plug-in.
    const std::string archive = startFolder.Write("after.zip", e2e_files::SmallZip());
    {
        e2e::DroppedFiles drop(page, {archive});
        ASSERT_TRUE(drop.Post());
        ASSERT_TRUE(TitleBecomes("Tarnwick - after.zip (axzip.spi)"));
    }
    e2e::RemoteListView list(main.Control(program::kList));
    EXPECT_EQ(list.RowCount(), 1);
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// An archive of the fixture layout under the hostile plug-ins' magic, empty.
std::string HostileArchive() {
    fixture::ArchiveHeader header = {};
    std::memcpy(header.magic, fixture::kHostileMagic, 6);
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}


bool ButtonShows(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

// Answers the box the stopped opening shows, if any; none of a failure.
void AnswerAnyResult(const e2e::ProgramProcess& process, const e2e::MainWindow& main) {
    HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), "", 1500);
    if (!box) return;
    char caption[128] = {};
    GetWindowTextA(box, caption, sizeof caption);
    EXPECT_NE(std::string(caption), "プラグインが異常終了しました") << e2e::MessageBoxText(box);
    e2e::PressButton(box, IDOK);
    e2e::WaitUntilGone(box);
}

TEST_F(E2EPluginHost, ASlowCallIsStoppedOrWaitedForByTheUserAndItsHostEndsWithTheProgram) {
    e2e::WriteDword(e2e::kConfigKey, "pluginTimeLimit", 2);
    startFolder.AddFixture("fx_hostile_loop_archive.spi");
    const std::string archive = startFolder.Write("endless.fxa", HostileArchive());
    ASSERT_TRUE(Start());
    const HWND page = main.Page(program::kListPage);

    // After a second: "中止".
    {
        e2e::DroppedFiles drop(page, {archive});
        ASSERT_TRUE(drop.Post());
        HWND wait = e2e::WaitForDialog(process.Id(), main.Handle(), program::kPluginWaitCaption);
        ASSERT_TRUE(wait);
        EXPECT_TRUE(ButtonShows(wait, IDCANCEL));
        EXPECT_FALSE(IsWindowEnabled(main.Handle())) << "nothing else is clicked meanwhile";
        SaveScreenshot("plugin-wait", wait);
        ASSERT_TRUE(e2e::PressButton(wait, IDCANCEL));
        EXPECT_TRUE(e2e::WaitUntilGone(wait));
        AnswerAnyResult(process, main);
    }
    // At the limit: "待つ" or "終了"; the plug-in stays in use after either.
    {
        e2e::DroppedFiles drop(page, {archive});
        ASSERT_TRUE(drop.Post());
        HWND wait = e2e::WaitForDialog(process.Id(), main.Handle(), program::kPluginWaitCaption);
        ASSERT_TRUE(wait);
        ASSERT_TRUE(e2e::WaitUntil([&] { return ButtonShows(wait, program::kWaitEnd); }));
        EXPECT_TRUE(ButtonShows(wait, program::kWaitContinue));
        SaveScreenshot("plugin-wait-limit", wait);
        ASSERT_TRUE(e2e::PressButton(wait, program::kWaitEnd));
        EXPECT_TRUE(e2e::WaitUntilGone(wait));
        AnswerAnyResult(process, main);
    }
    // Killed in the middle of an endless call: its host goes with it.
    e2e::DroppedFiles drop(page, {archive});
    ASSERT_TRUE(drop.Post());
    ASSERT_TRUE(e2e::WaitForDialog(process.Id(), main.Handle(), program::kPluginWaitCaption)) << "asked again, not off";
    const std::vector<DWORD> hosts = testing_support::PluginHostsOf(process.Id());
    ASSERT_FALSE(hosts.empty());
    std::vector<HANDLE> handles;
    for (DWORD id : hosts) handles.push_back(OpenProcess(SYNCHRONIZE, FALSE, id));
    process.Terminate();
    for (HANDLE host : handles) {
        EXPECT_EQ(WaitForSingleObject(host, 5000), WAIT_OBJECT_0) << "a host outlived the program";
        CloseHandle(host);
    }
}

TEST_F(E2EPluginHost, WithoutTheHostBesideItTheProgramSaysSoAndRunsNoPluginItself) {
    const std::string folder = startFolder.MakeFolder("program");
    for (const char* file : {"tarnwick.exe", "pixlode.dll", "axzip.spi"}) {
        ASSERT_TRUE(CopyFileA((testing_support::ProgramFolder() + file).c_str(), (folder + "\\" + file).c_str(), FALSE))
            << file;
    }
    ASSERT_TRUE(process.Start(folder + "\\tarnwick.exe", startFolder.Path()));
    // At start-up, when the plug-ins are first loaded; once, naming the
    // host and why, not for every plug-in it finds.
    HWND box = e2e::WaitForDialog(process.Id(), nullptr, "プラグインを実行できません");
    ASSERT_TRUE(box);
    const std::string text = e2e::MessageBoxText(box);
    EXPECT_NE(text.find("tarnwick-host.exe"), std::string::npos) << text;
    EXPECT_NE(text.find("(エラー 2)"), std::string::npos) << text;  // the file is not there
    SaveScreenshot("plugin-host-missing", box);
    ASSERT_TRUE(e2e::PressButton(box, IDOK));
    EXPECT_TRUE(e2e::WaitUntilGone(box));
    // The codec library is still found: it writes pictures without a host.
    HWND window = process.WaitForMainWindow();
    ASSERT_TRUE(window);
    main = e2e::MainWindow(window);
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), 500));

    // No plug-in is run in the program instead: the archive does not open.
    const std::string archive = startFolder.Write("plain.zip", e2e_files::SmallZip());
    e2e::DroppedFiles drop(main.Page(program::kListPage), {archive});
    ASSERT_TRUE(drop.Post());
    HWND refused = e2e::WaitForDialog(process.Id(), main.Handle());
    ASSERT_TRUE(refused);
    EXPECT_EQ(e2e::MessageBoxText(refused).find("tarnwick-host.exe"), std::string::npos) << "told once";
    ASSERT_TRUE(e2e::PressButton(refused, IDOK));
    EXPECT_EQ(main.Title(), "Tarnwick");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
