// Start-up: one user-interface thread, one message loop, the main window.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app_module.h"
#include "dll_search.h"
#include "main_dlg.h"
#include "message_loop.h"
#include "plugin_wait_dlg.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    core::HardenDllSearchPath();
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls,
                                     ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    tk::AppModule().Init(instance);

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
            exitCode = loop.Run();
        }
    }
    // Only now: the main window leaves the loop as it goes.
    tk::AppModule().RemoveMessageLoop();
    tk::AppModule().Term();
    OleUninitialize();
    return exitCode;
}
