/*
 * Shows the about text in a message box and runs a modal dialog over the stored encoder settings.
 * Opening the dialog copies the settings into its controls. OK reads the controls back, checks the
 * quality and saves, and the dialog closes with IDOK only when both steps succeed. Nothing is kept
 * here between calls, so the values travel through the settings functions each time.
 */
#include "config_dialog.h"

#include "config_dialog_ids.h"
#include "plugin_info.h"
#include "settings.h"

#include <commctrl.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;  // this DLL's own module, for its resources

namespace pixlode {
namespace {

// The linker places __ImageBase at the address the module is loaded at, and that address is its
// HINSTANCE.
HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

void LoadIntoControls(HWND dialog, const EncoderSettings& settings) {
    // The range goes in before the position, because an up-down control moves a position outside
    // its current range to the nearest limit.
    SendDlgItemMessageW(dialog, IDC_JPEG_QUALITY_SPIN, UDM_SETRANGE32, kMinJpegQuality,
                        kMaxJpegQuality);
    SendDlgItemMessageW(dialog, IDC_JPEG_QUALITY_SPIN, UDM_SETPOS32, 0, settings.jpegQuality);
    SetDlgItemInt(dialog, IDC_JPEG_QUALITY, settings.jpegQuality, FALSE);
    CheckDlgButton(dialog, IDC_JPEG_OPTIMIZE_HUFFMAN,
                   settings.jpegOptimizeHuffman ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_PNG_INTERLACE, settings.pngInterlace ? BST_CHECKED : BST_UNCHECKED);
}

// False (after telling the user) when the quality is not a number in range.
bool ReadFromControls(HWND dialog, EncoderSettings& settings) {
    BOOL number = FALSE;
    // Empty text, a minus sign or a value too big for a UINT leaves number FALSE, which tells such
    // input from a typed 0.
    const UINT quality = GetDlgItemInt(dialog, IDC_JPEG_QUALITY, &number, FALSE);
    if (!number || quality < kMinJpegQuality || quality > kMaxJpegQuality) {
        wchar_t caption[64] = {};
        GetWindowTextW(dialog, caption, 64);
        MessageBoxW(dialog, L"JPEG 品質は 1 から 100 までの数で指定してください。", caption,
                    MB_OK | MB_ICONWARNING);
        HWND edit = GetDlgItem(dialog, IDC_JPEG_QUALITY);
        SetFocus(edit);
        // Selects the whole entry, so that typing replaces it.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return false;
    }
    settings.jpegQuality = quality;
    settings.jpegOptimizeHuffman =
        IsDlgButtonChecked(dialog, IDC_JPEG_OPTIMIZE_HUFFMAN) == BST_CHECKED;
    settings.pngInterlace = IsDlgButtonChecked(dialog, IDC_PNG_INTERLACE) == BST_CHECKED;
    return true;
}

void OnOk(HWND dialog) {
    // Starts from the stored settings, so a field without a control here keeps its value through
    // the save.
    EncoderSettings settings = LoadEncoderSettings();
    if (!ReadFromControls(dialog, settings)) return;
    if (!SaveEncoderSettings(settings)) {
        wchar_t caption[64] = {};
        GetWindowTextW(dialog, caption, 64);
        MessageBoxW(dialog, L"設定を保存できません。", caption, MB_OK | MB_ICONERROR);
        return;
    }
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK SettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        LoadIntoControls(dialog, LoadEncoderSettings());
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

INT_PTR ShowSettingsDialog(HWND owner) {
    // The up-down class must be registered before the dialog is created, or creating its spin
    // control would fail.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    return DialogBoxParamW(ThisModule(), MAKEINTRESOURCEW(IDD_PIXLODE_SETTINGS), owner,
                           SettingsProc, 0);
}

void ShowAboutBox(HWND owner) {
    MessageBoxA(owner, kAboutText, kAboutCaption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace pixlode
