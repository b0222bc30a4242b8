// The main window: a modeless property sheet with the list page and the
// settings page. It owns the application context, carries the main menu,
// routes commands and accelerator keys, and runs the end of the program.
#pragma once

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "app_context.h"
#include "message_loop.h"
#include "prop_config.h"
#include "prop_list.h"
#include "property_sheet.h"

namespace shell {

// The exit code of a program that ended for want of the codec library.
constexpr int kCodecMissingExitCode = 1;

class CMainDlg : public tk::CPropertySheetImpl<CMainDlg>, public tk::CMessageFilter, public tk::CIdleHandler {
public:
    CMainDlg();
    ~CMainDlg() override;

    // Registers as the thread loop's filter and idle handler, then creates
    // the sheet, offered to later starts while "一つのウィンドウで開く" is on;
    // null when it cannot be made.
    HWND Create(HWND parent);
    // Opens the first of paths (full paths, as a start was given them) as
    // a dropped file, once the window can take it: after the message in
    // which this is called, and not while a modal dialog holds the window.
    // Nothing for no paths.
    void OpenWhenReady(std::vector<std::wstring> paths);
    bool PreTranslateMessage(MSG* msg) override;
    bool OnIdle() override;
    // Stores the settings page, closes the image views, destroys the window
    // and ends the message loop with code.
    void Exit(int code);

    static tk::MessageMap<CMainDlg> GetMessageMap();

private:
    // The window is gone: no more filtering or idle time for it.
    void OnFinalMessage(HWND) override;
    void LeaveMessageLoop();

    LRESULT OnSysCommand(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnEndForWantOfCodec(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnCopyData(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnOpenWaiting(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnEnable(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnDpiChanged(UINT, WPARAM, LPARAM, bool&);
    // The first of paths, as OpenWhenReady says; reports what it cannot open.
    void OpenStartPath(const std::vector<std::wstring>& paths);
    void OnOpenFile(WORD, WORD, HWND);
    void OnOpenFolder(WORD, WORD, HWND);
    void OnClose(WORD, WORD, HWND);
    void OnBatchConvertArchive(WORD, WORD, HWND);
    void OnBatchConvertFolder(WORD, WORD, HWND);
    void OnHelp(WORD, WORD, HWND);
    void OnAbout(WORD, WORD, HWND);
    void OnExit(WORD, WORD, HWND);
    void OnClearRegistry(WORD, WORD, HWND);
    void OnRecentFile(WORD, WORD, HWND);
    void OnRecentFolder(WORD, WORD, HWND);
    void OnSheetButton(WORD, WORD, HWND);
    void OpenRecent(core::RecentList& list, UINT command, bool folder);

    CPropConfig m_configPage;
    CPropList m_listPage;
    core::AppContext m_context;
    HACCEL m_accelerators;
    // The paths of each start not yet opened, oldest first.
    std::deque<std::vector<std::wstring>> m_waitingPaths;
};

}  // namespace shell
