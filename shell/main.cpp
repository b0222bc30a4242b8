// Start-up: one user-interface thread, one message loop, the main window;
// or, from the command line, the batch conversion alone, or a hand-over of
// the paths to the window that runs already.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app_module.h"
#include "batch_start.h"
#include "command_line.h"
#include "dll_search.h"
#include "failure_boxes.h"
#include "main_dlg.h"
#include "message_box.h"
#include "message_loop.h"
#include "one_window.h"
#include "plugin_wait_dlg.h"
#include "system_message_box.h"

namespace {

int RunMainWindow(shell::StartRequest& request, int show) {
    shell::StartLock lock;
    if (shell::HandToRunningWindow(request.paths)) return 0;

    tk::CMessageLoop loop;
    tk::AppModule().AddMessageLoop(&loop);
    int exitCode = 0;
    {
        // A slow plug-in call asks the user instead of being ended at its
        // time limit, and one on this thread can be stopped.
        shell::PluginWaitPrompt waitPrompt;
        shell::CMainDlg main;
        if (main.Create(nullptr)) {
            waitPrompt.SetMainWindow(main.m_hWnd);
            main.ShowWindow(show);
            // The window offers itself now, if it is to: later starts hand
            // over to it.
            lock.Release();
            main.OpenWhenReady(std::move(request.paths));
            exitCode = loop.Run();
        }
    }
    // Only now: the main window leaves the loop as it goes.
    tk::AppModule().RemoveMessageLoop();
    return exitCode;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    binding::HardenDllSearchPath();
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls,
                                     ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    tk::AppModule().Init(instance);

    // Boxes are the system's; a plug-in that fails, a host that cannot start
    // and a missing codec library are told in them, in the window's run and
    // the batch run's.
    core::SetMessageBoxHandler(&tk::SystemMessageBox);
    shell::FailureBoxes failureBoxes;
    shell::StartRequest request = shell::ReadCommandLine(GetCommandLineW());
    const int exitCode = request.mode == shell::StartRequest::Mode::kOpen ? RunMainWindow(request, show)
                                                                         : shell::RunBatch(request);
    tk::AppModule().Term();
    OleUninitialize();
    return exitCode;
}
