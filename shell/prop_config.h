// The settings page: where output goes and in which format, the batch
// options, where plug-ins are searched, how long a plug-in call may take,
// how often the speed measurement decodes, and whether later starts open
// in this window. It edits the settings in memory; they reach the registry
// when the program ends. Its buttons for the "送る" shortcut and the file
// types change the user's shell at once.
#pragma once

#include "app_context.h"
#include "data_exchange.h"
#include "property_page.h"
#include "resource.h"

namespace shell {

class CPropConfig : public tk::CPropertyPageImpl<CPropConfig>, public tk::CWinDataExchange<CPropConfig> {
public:
    enum { IDD = IDD_PROP_CONFIG };

    explicit CPropConfig(core::AppContext* context) : m_context(context) {}

    // save false: settings to controls; true: controls to settings. Runs in
    // a fixed order and stops at the first failure (an invalid measurement
    // count, then a time limit outside 1 to 86399 seconds), leaving the
    // controls after it unstored. Saving hands the time limit to the
    // plug-in host and offers the main window to later starts or not.
    bool DoDataExchange(bool save, UINT id = static_cast<UINT>(-1));

    // Leaving the page stores the controls, whatever the result.
    bool OnKillActive();

    static tk::MessageMap<CPropConfig> GetMessageMap();

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, bool&);
    void OnBrowseOutPath(WORD, WORD, HWND);
    void OnBrowseSearchPath(WORD, WORD, HWND);
    void OnReload(WORD, WORD, HWND);
    void OnPluginSettings(WORD, WORD, HWND);
    void OnCodecSettings(WORD, WORD, HWND);
    void OnOneWindow(WORD, WORD, HWND);
    void OnSendToAdd(WORD, WORD, HWND);
    void OnSendToRemove(WORD, WORD, HWND);
    void OnFileTypesAdd(WORD, WORD, HWND);
    void OnFileTypesRemove(WORD, WORD, HWND);
    // Each button enabled when it has something to do.
    void ShowShellState();

    core::AppContext* m_context;
};

}  // namespace shell
