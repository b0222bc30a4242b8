#include "data_exchange.h"

#include <cstdio>

#include "window.h"

namespace tk::ddx {

namespace {

// Radio buttons say so through WM_GETDLGCODE, whatever their exact style
// (BS_RADIOBUTTON or BS_AUTORADIOBUTTON); check boxes and push buttons
// answer otherwise.
bool IsRadioButton(HWND control) {
    return (::SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

}  // namespace

bool Radio(HWND dialog, UINT firstId, int32_t& value, bool save) {
    HWND first = ::GetDlgItem(dialog, static_cast<int>(firstId));
    // A missing first control counts as success and leaves value untouched, even when saving.
    if (!first) return true;
    if (save) value = -1;
    int32_t index = 0;
    // Children keep the template's order in the window list.
    for (HWND control = first; control; control = ::GetWindow(control, GW_HWNDNEXT)) {
        // The first button normally carries WS_GROUP itself; without the exemption the walk would
        // end before testing it.
        if (control != first && (::GetWindowLongA(control, GWL_STYLE) & WS_GROUP)) break;
        if (!IsRadioButton(control)) continue;
        if (save) {
            if (::SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED) {
                value = index;
                break;
            }
        } else {
            ::SendMessageA(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        // Reached for radio buttons only: in the order button, label, button, the second button
        // has index 1.
        ++index;
    }
    return true;
}

bool Check(HWND dialog, UINT id, bool& value, bool save) {
    if (save) {
        // The third state, BST_INDETERMINATE, is saved as false.
        value = ::IsDlgButtonChecked(dialog, static_cast<int>(id)) == BST_CHECKED;
    } else {
        ::CheckDlgButton(dialog, static_cast<int>(id), value ? BST_CHECKED : BST_UNCHECKED);
    }
    return true;
}

bool Text(HWND dialog, UINT id, std::string& value, bool save) {
    CWindow control = ::GetDlgItem(dialog, static_cast<int>(id));
    if (save) {
        value = control.GetWindowText();
    } else {
        control.SetWindowText(value.c_str());
    }
    return true;
}

bool ParseUInt(const char* text, uint32_t& value) {
    if (!*text) return false;
    uint64_t number = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        number = number * 10 + static_cast<unsigned>(*p - '0');
        // Testing after each digit keeps number at or below 4294967295 before the next
        // multiplication, so 64 bits cannot overflow. "4294967296" fails at its last digit.
        if (number > UINT32_MAX) return false;
    }
    // Written on success only, so UInt has to zero the value itself after a failure.
    value = static_cast<uint32_t>(number);
    return true;
}

bool UInt(HWND dialog, UINT id, uint32_t& value, bool save) {
    CWindow control = ::GetDlgItem(dialog, static_cast<int>(id));
    if (!save) {
        char text[16];
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
        control.SetWindowText(text);
        return true;
    }
    if (ParseUInt(control.GetWindowText().c_str(), value)) return true;
    value = 0;
    ::MessageBeep(static_cast<UINT>(-1));
    control.SetFocus();
    return false;
}

bool UIntInRange(HWND dialog, UINT id, uint32_t& value, bool save, uint32_t lowest, uint32_t highest) {
    uint32_t read = value;
    if (!save) return UInt(dialog, id, read, false);
    CWindow control = ::GetDlgItem(dialog, static_cast<int>(id));
    if (ParseUInt(control.GetWindowText().c_str(), read) && read >= lowest && read <= highest) {
        value = read;
        return true;
    }
    ::MessageBeep(static_cast<UINT>(-1));
    control.SetFocus();
    return false;
}

}  // namespace tk::ddx
