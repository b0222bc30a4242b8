// The window of a plug-in call that takes long (core/slow_call_prompt.h):
// after a second on the user-interface thread "プラグインの応答待ち" with
// "中止", and at the time limit, on any thread, the question "待つ" or
// "終了". It lives on the calling thread, whose wait handles its messages
// and nothing else, and keeps the window it belongs to disabled meanwhile,
// so that no click on the program waits to be carried out after the call.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "dialog_impl.h"
#include "resource.h"
#include "slow_call_prompt.h"

namespace shell {

class CPluginWaitDlg : public tk::CDialogImpl<CPluginWaitDlg>, public core::SlowCallWindow {
public:
    enum { IDD = IDD_PLUGIN_WAIT };
    static tk::MessageMap<CPluginWaitDlg> GetMessageMap();

    // plugin: the plug-in's file name; owner: the window the call is made
    // for, disabled while this one shows when it belongs to this thread.
    CPluginWaitDlg(std::string plugin, std::string function, HWND owner);
    ~CPluginWaitDlg() override;

    void ShowWaiting(unsigned seconds) override;
    void AskAtLimit(unsigned seconds) override;
    core::SlowCallAnswer Poll() override;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, bool&);
    void OnStop(WORD, WORD, HWND);
    void OnContinue(WORD, WORD, HWND);
    void OnEnd(WORD, WORD, HWND);
    void ShowButtons(bool asking);
    void Appear();

    std::string m_plugin, m_function;
    HWND m_owner;
    bool m_disabledOwner = false;
    bool m_shown = false;
    bool m_asking = false;
    bool m_stopping = false;
    core::SlowCallAnswer m_answer = core::SlowCallAnswer::kNone;
};

// Installed by the program for its whole run: the user-interface thread is
// the one that installs it.
class PluginWaitPrompt : public core::SlowCallPrompt {
public:
    PluginWaitPrompt();
    ~PluginWaitPrompt() override;
    PluginWaitPrompt(const PluginWaitPrompt&) = delete;
    PluginWaitPrompt& operator=(const PluginWaitPrompt&) = delete;

    // What a call on another thread belongs to: the main window (or the
    // dialog it shows).
    void SetMainWindow(HWND window) { mainWindow_ = window; }

    bool WatchesThisThread() const override;
    std::unique_ptr<core::SlowCallWindow> Open(const std::string& pluginPath, const char* function) override;

private:
    DWORD userThread_;
    HWND mainWindow_ = nullptr;
};

}  // namespace shell
